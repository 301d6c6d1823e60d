// The text is taken apart line by line: a line ends with CR, or with CR LF.
// LF bytes carry no meaning in these texts, so those that begin a line are
// skipped when the line is looked at, and stay in the text; those inside a
// kludge line are dropped from its value. A line whose first byte (after
// such LF bytes) is 0x01 is a kludge; its tag runs to the first ":", blank
// or tab, and its value, as its whole text, is stored without the white
// space around it. Plain "SEEN-BY:" lines count as control lines only in the
// block of control and empty lines that ends the text, where mail processors
// put them; in the body they are text a writer quoted. A control line taken
// out of the text leaves it with its own line end and nothing more; one that
// fits no subfield stays as it stands.
#include "move/message_mapping.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "formats/hudson/hudson_date.h"
#include "formats/jam/jam_crc.h"
#include "formats/jam/jam_date.h"
#include "move/flags_kludge.h"
#include "move/ftn_address.h"

namespace tolvex {

namespace {

constexpr char kKludgeStart = '\x01';
constexpr std::string_view kSeenByTag = "SEEN-BY";
constexpr std::string_view kWhiteSpace = " \t";
constexpr std::string_view kOriginStart = " * Origin:";

/// One line of the text: where it starts, where what is looked at starts
/// (after the LF bytes that begin it), where its CR (or the text) ends and
/// where the next line starts.
struct Line {
  std::size_t start = 0;
  std::size_t contentStart = 0;
  std::size_t end = 0;
  std::size_t next = 0;
};

std::vector<Line> linesOf(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    Line line{start, start, text.find('\r', start), 0};
    if (line.end == std::string_view::npos) line.end = text.size();
    while (line.contentStart < line.end && text[line.contentStart] == '\n') ++line.contentStart;
    line.next = line.end == text.size() ? line.end : line.end + 1;
    if (line.next < text.size() && text[line.next] == '\n') ++line.next;
    lines.push_back(line);
    start = line.next;
  }
  return lines;
}

std::string_view contentOf(std::string_view text, const Line& line) {
  return text.substr(line.contentStart, line.end - line.contentStart);
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhiteSpace) + 1 - first);
}

/// A control line's text (without the 0x01 of a kludge and without LF
/// bytes), its white space around it removed, and its tag and value.
class ControlLine {
 public:
  explicit ControlLine(std::string_view content) {
    std::string text;
    for (const char byte : content) {
      if (byte != '\n') text += byte;
    }
    whole_ = std::string(trimmed(text));
    tagEnd_ = std::min(whole_.find_first_of(": \t"), whole_.size());
    valueStart_ = tagEnd_;
    if (valueStart_ < whole_.size() && whole_[valueStart_] == ':') ++valueStart_;
    valueStart_ = std::min(whole_.find_first_not_of(kWhiteSpace, valueStart_), whole_.size());
  }

  std::string_view whole() const { return whole_; }
  std::string_view tag() const { return std::string_view(whole_).substr(0, tagEnd_); }
  std::string_view value() const { return std::string_view(whole_).substr(valueStart_); }

 private:
  std::string whole_;
  std::size_t tagEnd_ = 0;
  std::size_t valueStart_ = 0;
};

bool isPlainSeenBy(std::string_view content) {
  return content.starts_with(kSeenByTag) && content.size() > kSeenByTag.size() &&
         content[kSeenByTag.size()] == ':';
}

bool isKludge(std::string_view content) {
  return !content.empty() && content.front() == kKludgeStart;
}

// The first line of the block of control and empty lines that ends the text.
std::size_t trailingControlBlock(std::string_view text, const std::vector<Line>& lines) {
  std::size_t first = lines.size();
  while (first > 0) {
    const std::string_view content = contentOf(text, lines[first - 1]);
    if (!content.empty() && !isKludge(content) && !isPlainSeenBy(content)) break;
    --first;
  }
  return first;
}

struct Intl {
  FtnAddress destination;
  FtnAddress origin;
};

// "destination origin": two addresses apart by white space, the value
// already without the white space around it.
std::optional<Intl> intlOf(std::string_view value) {
  const std::size_t gap = value.find_first_of(kWhiteSpace);
  if (gap == std::string_view::npos) return std::nullopt;
  auto destination = readNodeAddress(value.substr(0, gap));
  auto origin = readNodeAddress(trimmed(value.substr(gap)));
  if (!destination || !origin) return std::nullopt;
  return Intl{std::move(*destination), std::move(*origin)};
}

// The address a MSGID or REPLY value begins with, when it begins with one.
std::optional<FtnAddress> leadingAddressOf(std::string_view value) {
  return readFullAddress(value.substr(0, value.find_first_of(kWhiteSpace)));
}

// The address in parentheses at the end of an origin line, when it is one.
std::optional<FtnAddress> originLineAddress(std::string_view line) {
  line = trimmed(line);
  const std::size_t open = line.rfind('(');
  if (!line.ends_with(')') || open == std::string_view::npos) return std::nullopt;
  return readFullAddress(trimmed(line.substr(open + 1, line.size() - open - 2)));
}

/// Whether a message is still waiting to be exported.
bool isWaiting(const HudsonHeader& header) {
  using namespace hudson_msg_attr;
  return (header.msgAttr & (kUnmovedNetmail | kUnmovedEchomail)) != 0;
}

bool isNetmail(const HudsonHeader& header, AreaKind kind) {
  return kind == AreaKind::netmail ||
         (kind == AreaKind::byAttribute && (header.msgAttr & hudson_msg_attr::kNetmail) != 0);
}

/// What the control lines give besides their subfields.
struct ControlFindings {
  std::optional<Intl> intl;
  std::optional<unsigned> fromPoint;
  std::optional<unsigned> toPoint;
  /// The addresses of the first MSGID and REPLY, when they begin with one.
  std::optional<FtnAddress> msgIdAddress;
  std::optional<FtnAddress> replyAddress;
  /// The address of the last origin line, when it ends with one.
  std::optional<FtnAddress> originLine;
  /// The attribute bits of the FLAGS options.
  std::uint32_t flagsAttributes = 0;
  bool msgId = false;
  bool reply = false;
  bool pid = false;
};

JamSubfield subfield(std::uint16_t loId, std::string_view data) {
  return JamSubfield{loId, 0, std::string(data)};
}

bool fits(std::uint16_t loId, std::string_view data) {
  return data.size() <= jam_subfield::limitOf(loId);
}

/// What becomes of a control line: a subfield, nothing (its data went into
/// the header), or it stays in the text as it stands.
struct ControlFate {
  enum class Kind { subfield, taken, text };
  Kind kind = Kind::text;
  JamSubfield field;
};

ControlFate toSubfield(std::uint16_t loId, std::string_view data) {
  return {ControlFate::Kind::subfield, subfield(loId, data)};
}

/// The subfield of its own that a kludge's value goes to, if it has one.
std::optional<std::uint16_t> ownFieldOf(std::string_view tag) {
  static constexpr std::pair<std::string_view, std::uint16_t> kFields[] = {
      {"MSGID", jam_subfield::kMsgId}, {"REPLY", jam_subfield::kReplyId},
      {"PID", jam_subfield::kPid},     {"Via", jam_subfield::kTrace},
      {"FLAGS", jam_subfield::kFlags}, {"TZUTC", jam_subfield::kTzUtcInfo},
      {"PATH", jam_subfield::kPath2D}, {kSeenByTag, jam_subfield::kSeenBy2D},
  };
  for (const auto& [name, loId] : kFields) {
    if (tag == name) return loId;
  }
  return std::nullopt;
}

// The MSGID, REPLYID and PID subfields are one each: the first kludge that
// can be stored there takes it, with its CRC.
bool takeSingleField(std::uint16_t loId, std::string_view value, MappedMessage& message,
                     ControlFindings& found) {
  if (loId == jam_subfield::kMsgId) {
    if (found.msgId) return false;
    found.msgId = true;
    message.header.msgIdCrc = jamCrc(value);
  } else if (loId == jam_subfield::kReplyId) {
    if (found.reply) return false;
    found.reply = true;
    message.header.replyCrc = jamCrc(value);
  } else if (loId == jam_subfield::kPid) {
    if (found.pid) return false;
    found.pid = true;
  }
  return true;
}

// What becomes of a kludge: INTL, FMPT and TOPT go into the addresses
// whenever they can be read (the first of each counts), FLAGS options into
// the attributes where JAM has a bit for them; a value goes to its
// own subfield when it is not empty and within that subfield's limit (and,
// for MSGID, REPLY and PID, the first to do so). Anything else is kept whole
// as FTSKLUDGE when it fits there, or stays in the text, so nothing of the
// text is lost and no reader meets a subfield longer than the format lets it
// expect.
ControlFate kludgeFate(const ControlLine& kludge, const HudsonHeader& header,
                       MappedMessage& message, ControlFindings& found) {
  const std::string_view tag = kludge.tag();
  const std::string_view value = kludge.value();
  if (tag == "FLAGS") {
    // The options that have a header bit go there; no FLAGS field is left
    // empty.
    FlagsOptions options = readFlagsOptions(value, isWaiting(header));
    if (fits(jam_subfield::kFlags, options.rest)) {
      found.flagsAttributes |= options.attributes;
      if (options.rest.empty()) return {ControlFate::Kind::taken, {}};
      return toSubfield(jam_subfield::kFlags, options.rest);
    }
  }
  if (tag == "INTL") {
    if (std::optional<Intl> intl = intlOf(value)) {
      if (!found.intl) found.intl = std::move(intl);
      return {ControlFate::Kind::taken, {}};
    }
  }
  if (tag == "FMPT" || tag == "TOPT") {
    if (const std::optional<unsigned> number = readAddressNumber(value)) {
      std::optional<unsigned>& point = tag == "FMPT" ? found.fromPoint : found.toPoint;
      if (!point) point = number;
      return {ControlFate::Kind::taken, {}};
    }
  }
  if (tag == "MSGID" && !found.msgIdAddress) found.msgIdAddress = leadingAddressOf(value);
  if (tag == "REPLY" && !found.replyAddress) found.replyAddress = leadingAddressOf(value);
  const std::optional<std::uint16_t> own = ownFieldOf(tag);
  if (own && !value.empty() && fits(*own, value) && takeSingleField(*own, value, message, found)) {
    return toSubfield(*own, value);
  }
  if (fits(jam_subfield::kFtsKludge, kludge.whole())) {
    return toSubfield(jam_subfield::kFtsKludge, kludge.whole());
  }
  return {};
}

// A plain SEEN-BY line of the block that ends the text goes to its subfield
// when its value fits there.
ControlFate plainSeenByFate(const ControlLine& line) {
  if (line.value().empty() || !fits(jam_subfield::kSeenBy2D, line.value())) return {};
  return toSubfield(jam_subfield::kSeenBy2D, line.value());
}

struct Addresses {
  FtnAddress origin;
  FtnAddress destination;
};

// An address whose zone is 0 takes the zone of another address of the
// message that names the same net and node, else the main address's: a
// Hudson header written without zones names this system's own zone.
void fillZone(FtnAddress& address, const ControlFindings& found, MainZone mainZone) {
  if (address.zone != 0) return;
  const FtnAddress* others[] = {found.intl ? &found.intl->destination : nullptr,
                                found.intl ? &found.intl->origin : nullptr,
                                found.msgIdAddress ? &*found.msgIdAddress : nullptr,
                                found.originLine ? &*found.originLine : nullptr,
                                found.replyAddress ? &*found.replyAddress : nullptr};
  for (const FtnAddress* other : others) {
    if (other != nullptr && other->zone != 0 && other->sameNetNode(address)) {
      address.zone = other->zone;
      return;
    }
  }
  address.zone = mainZone.zone;
}

// The addresses of a message: the header's, with the zones and nets of
// INTL and the points of FMPT and TOPT. Echomail (every message outside
// netmail) names its origin itself: the address of its last origin line,
// else that of its MSGID, where they give one that fits the subfield;
// Hudson's header holds no point, so a point's message would otherwise
// carry its boss node's address.
Addresses addressesOf(const HudsonHeader& header, bool netmail, const ControlFindings& found,
                      MainZone mainZone) {
  Addresses addresses{{header.origZone, header.origNet, header.origNode, 0, {}},
                      {header.destZone, header.destNet, header.destNode, 0, {}}};
  if (found.intl) {
    addresses.origin = found.intl->origin;
    addresses.destination = found.intl->destination;
  }
  addresses.origin.point = found.fromPoint.value_or(0);
  addresses.destination.point = found.toPoint.value_or(0);
  if (!netmail) {
    for (const std::optional<FtnAddress>* own : {&found.originLine, &found.msgIdAddress}) {
      if (*own && fits(jam_subfield::kOAddress, ftnAddressText(**own))) {
        addresses.origin = **own;
        break;
      }
    }
  }
  fillZone(addresses.origin, found, mainZone);
  fillZone(addresses.destination, found, mainZone);
  return addresses;
}

// The files a file attach's or file request's subject names, one subfield
// each: its words apart by white space; in a request a word that begins with
// "!" is the password of the file before it, and stays with it.
std::vector<JamSubfield> enclosedFiles(std::string_view subject, std::uint16_t loId) {
  std::vector<JamSubfield> files;
  std::size_t at = subject.find_first_not_of(kWhiteSpace);
  while (at != std::string_view::npos) {
    const std::size_t end = std::min(subject.find_first_of(kWhiteSpace, at), subject.size());
    const std::string_view word = subject.substr(at, end - at);
    if (loId == jam_subfield::kEnclosedFileRequest && word.starts_with('!') && !files.empty()) {
      files.back().data += ' ';
      files.back().data += word;
    } else {
      files.push_back(subfield(loId, word));
    }
    at = subject.find_first_not_of(kWhiteSpace, end);
  }
  return files;
}

// Walks the text: its control lines become subfields (in the order they
// stand), or go into `found`, or stay; the rest goes into the message's text.
std::vector<JamSubfield> takeControlLines(const HudsonHeader& header, std::string_view text,
                                          MappedMessage& message, ControlFindings& found) {
  const std::vector<Line> lines = linesOf(text);
  const std::size_t trailing = trailingControlBlock(text, lines);
  std::vector<JamSubfield> control;
  message.text.reserve(text.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const std::string_view content = contentOf(text, line);
    ControlFate fate;
    if (isKludge(content)) {
      fate = kludgeFate(ControlLine(content.substr(1)), header, message, found);
    } else if (i >= trailing && isPlainSeenBy(content)) {
      fate = plainSeenByFate(ControlLine(content));
    }
    if (fate.kind == ControlFate::Kind::subfield) control.push_back(std::move(fate.field));
    if (fate.kind == ControlFate::Kind::text && content.starts_with(kOriginStart)) {
      found.originLine = originLineAddress(content);
    }
    // A control line leaves the text from its first byte to its line end;
    // the LF bytes before it stay.
    const std::size_t kept = fate.kind == ControlFate::Kind::text ? line.next : line.contentStart;
    message.text.append(text.substr(line.start, kept - line.start));
  }
  return control;
}

}  // namespace

std::uint32_t jamAttributesOf(const HudsonHeader& header, AreaKind kind) {
  using namespace hudson_msg_attr;
  using namespace hudson_net_attr;
  std::uint32_t attribute = 0;
  const bool local = (header.msgAttr & kLocal) != 0;
  if (local) attribute |= jam_attr::kLocal;
  if ((header.msgAttr & kPrivate) != 0) attribute |= jam_attr::kPrivate;
  if ((header.msgAttr & kReceived) != 0) attribute |= jam_attr::kRead;
  if ((header.netAttr & kKillSent) != 0) attribute |= jam_attr::kKillSent;
  if ((header.netAttr & kCrash) != 0) attribute |= jam_attr::kCrash;
  if ((header.netAttr & kFileAttach) != 0) attribute |= jam_attr::kFileAttach;
  if ((header.netAttr & kReceiptRequest) != 0) attribute |= jam_attr::kReceiptRequest;
  // Descriptions of the format disagree on this bit; outside netmail it can
  // only be noise.
  if ((header.netAttr & kFileRequest) != 0 && isNetmail(header, kind)) {
    attribute |= jam_attr::kFileRequest;
  }
  // A message still waiting to be exported must stay waiting; a local one
  // that was exported is sent, or a JAM scanner would export it again.
  if (!isWaiting(header) && ((header.netAttr & kSent) != 0 || local)) attribute |= jam_attr::kSent;
  // Netmail waiting to be sent that was not written here passes through this
  // system: a JAM scanner forwards it only when it is marked in transit.
  if (isWaiting(header) && !local && isNetmail(header, kind)) attribute |= jam_attr::kInTransit;
  switch (kind) {
    case AreaKind::netmail:
      attribute |= jam_attr::kTypeNet;
      break;
    case AreaKind::echomail:
      attribute |= jam_attr::kTypeEcho;
      break;
    case AreaKind::local:
      attribute |= jam_attr::kTypeLocal;
      break;
    case AreaKind::byAttribute:
      attribute |= (header.msgAttr & kNetmail) != 0 ? jam_attr::kTypeNet : jam_attr::kTypeEcho;
      break;
  }
  return attribute;
}

MappedMessage mapHudsonMessage(const HudsonHeader& header, std::string_view text, AreaKind kind,
                               std::uint32_t processedDate, MainZone mainZone) {
  MappedMessage message;
  JamMessageHeader& jam = message.header;
  jam.timesRead = header.timesRead;
  jam.cost = header.cost;
  jam.attribute = jamAttributesOf(header, kind);
  jam.dateProcessed = processedDate;
  const std::optional<WallClock> written = parseHudsonPostTime(header.postDate, header.postTime);
  if (written) jam.dateWritten = jamDateOf(*written).value_or(0);

  ControlFindings found;
  const std::vector<JamSubfield> control = takeControlLines(header, text, message, found);
  jam.txtLen = static_cast<std::uint32_t>(message.text.size());
  jam.attribute |= found.flagsAttributes;

  const Addresses addresses = addressesOf(header, isNetmail(header, kind), found, mainZone);
  message.subfields.push_back(subfield(jam_subfield::kOAddress, ftnAddressText(addresses.origin)));
  if (isNetmail(header, kind)) {
    message.subfields.push_back(
        subfield(jam_subfield::kDAddress, ftnAddressText(addresses.destination)));
  }
  message.subfields.push_back(subfield(jam_subfield::kSenderName, header.whoFrom));
  message.subfields.push_back(subfield(jam_subfield::kReceiverName, header.whoTo));
  message.subfields.push_back(subfield(jam_subfield::kSubject, header.subject));
  for (const auto& [bit, loId] :
       {std::pair{jam_attr::kFileAttach, jam_subfield::kEnclosedFile},
        std::pair{jam_attr::kFileRequest, jam_subfield::kEnclosedFileRequest}}) {
    if ((jam.attribute & bit) == 0) continue;
    for (JamSubfield& file : enclosedFiles(header.subject, loId)) {
      message.subfields.push_back(std::move(file));
    }
  }
  message.subfields.insert(message.subfields.end(), control.begin(), control.end());
  return message;
}

}  // namespace tolvex
