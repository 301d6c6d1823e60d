// The text is taken apart line by line: a line ends with CR, or with CR LF.
// LF bytes carry no meaning in these texts, so those that begin a line are
// skipped when the line is looked at, and stay in the text; those inside a
// kludge line are dropped from its value. A line whose first byte (after
// such LF bytes) is 0x01 is a kludge; its tag runs to the first ":", blank
// or tab, and its value, as its whole text, is stored without the white
// space around it. Plain "SEEN-BY:" lines count as control lines only in the
// block of control and empty lines that ends the text, where mail processors
// put them; in the body they are text a writer quoted. A control line that
// becomes a subfield leaves the text with its own line end and nothing more.
#include "move/message_mapping.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "formats/hudson/hudson_date.h"
#include "formats/jam/jam_crc.h"
#include "formats/jam/jam_date.h"

namespace tolvex {

namespace {

constexpr char kKludgeStart = '\x01';
constexpr std::string_view kSeenByTag = "SEEN-BY";
constexpr std::string_view kWhiteSpace = " \t";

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

struct Address {
  unsigned zone = 0;
  unsigned net = 0;
  unsigned node = 0;
  unsigned point = 0;
};

std::optional<unsigned> numberOf(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > 65535) {
    return std::nullopt;
  }
  return value;
}

// "zone:net/node", as INTL writes each of its two addresses.
std::optional<Address> addressOf(std::string_view text) {
  const std::size_t colon = text.find(':');
  const std::size_t slash = text.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon) {
    return std::nullopt;
  }
  const auto zone = numberOf(text.substr(0, colon));
  const auto net = numberOf(text.substr(colon + 1, slash - colon - 1));
  const auto node = numberOf(text.substr(slash + 1));
  if (!zone || !net || !node) return std::nullopt;
  return Address{*zone, *net, *node, 0};
}

struct Intl {
  Address destination;
  Address origin;
};

std::optional<Intl> intlOf(std::string_view value) {
  while (value.ends_with(' ')) value.remove_suffix(1);
  const std::size_t blank = value.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  std::string_view second = value.substr(blank + 1);
  while (second.starts_with(' ')) second.remove_prefix(1);
  const auto destination = addressOf(value.substr(0, blank));
  const auto origin = addressOf(second);
  if (!destination || !origin) return std::nullopt;
  return Intl{*destination, *origin};
}

std::string addressText(const Address& address) {
  std::string text = std::to_string(address.zone) + ":" + std::to_string(address.net) + "/" +
                     std::to_string(address.node);
  if (address.point != 0) {
    text += '.';
    text += std::to_string(address.point);
  }
  return text;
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
  bool msgId = false;
  bool reply = false;
  bool pid = false;
};

JamSubfield subfield(std::uint16_t loId, std::string_view data) {
  return JamSubfield{loId, 0, std::string(data)};
}

// The subfield a kludge becomes, if any: INTL, FMPT and TOPT go into the
// addresses when they can be read; a second MSGID, REPLY or PID, an empty
// one, or one that cannot be read, stays a kludge, so nothing of the text is
// lost.
std::optional<JamSubfield> kludgeSubfield(const ControlLine& kludge, MappedMessage& message,
                                          ControlFindings& found) {
  const std::string_view tag = kludge.tag();
  const std::string_view value = kludge.value();
  if (tag == "INTL" && !found.intl) {
    found.intl = intlOf(value);
    if (found.intl) return std::nullopt;
  } else if (tag == "FMPT" && !found.fromPoint) {
    found.fromPoint = numberOf(value);
    if (found.fromPoint) return std::nullopt;
  } else if (tag == "TOPT" && !found.toPoint) {
    found.toPoint = numberOf(value);
    if (found.toPoint) return std::nullopt;
  } else if (tag == "MSGID" && !found.msgId && !value.empty()) {
    found.msgId = true;
    message.header.msgIdCrc = jamCrc(value);
    return subfield(jam_subfield::kMsgId, value);
  } else if (tag == "REPLY" && !found.reply && !value.empty()) {
    found.reply = true;
    message.header.replyCrc = jamCrc(value);
    return subfield(jam_subfield::kReplyId, value);
  } else if (tag == "PID" && !found.pid && !value.empty() &&
             value.size() <= jam_subfield::limitOf(jam_subfield::kPid)) {
    found.pid = true;
    return subfield(jam_subfield::kPid, value);
  } else if (tag == "Via") {
    return subfield(jam_subfield::kTrace, value);
  } else if (tag == "FLAGS") {
    return subfield(jam_subfield::kFlags, value);
  } else if (tag == "TZUTC") {
    return subfield(jam_subfield::kTzUtcInfo, value);
  } else if (tag == "PATH") {
    return subfield(jam_subfield::kPath2D, value);
  } else if (tag == kSeenByTag) {
    return subfield(jam_subfield::kSeenBy2D, value);
  }
  return subfield(jam_subfield::kFtsKludge, kludge.whole());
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
  if ((header.netAttr & kFileRequest) != 0) attribute |= jam_attr::kFileRequest;
  // A message still waiting to be exported must stay waiting; a local one
  // that was exported is sent, or a JAM scanner would export it again.
  const bool waiting = (header.msgAttr & (kUnmovedNetmail | kUnmovedEchomail)) != 0;
  if (!waiting && ((header.netAttr & kSent) != 0 || local)) attribute |= jam_attr::kSent;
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
                               std::uint32_t processedDate) {
  MappedMessage message;
  JamMessageHeader& jam = message.header;
  jam.timesRead = header.timesRead;
  jam.cost = header.cost;
  jam.attribute = jamAttributesOf(header, kind);
  jam.dateProcessed = processedDate;
  const std::optional<WallClock> written = parseHudsonPostTime(header.postDate, header.postTime);
  if (written) jam.dateWritten = jamDateOf(*written).value_or(0);

  const std::vector<Line> lines = linesOf(text);
  const std::size_t trailing = trailingControlBlock(text, lines);
  std::vector<JamSubfield> control;
  ControlFindings found;
  message.text.reserve(text.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const std::string_view content = contentOf(text, line);
    bool controlLine = true;
    if (isKludge(content)) {
      if (auto field = kludgeSubfield(ControlLine(content.substr(1)), message, found)) {
        control.push_back(std::move(*field));
      }
    } else if (i >= trailing && isPlainSeenBy(content)) {
      control.push_back(subfield(jam_subfield::kSeenBy2D, ControlLine(content).value()));
    } else {
      controlLine = false;
    }
    // A control line leaves the text from its first byte to its line end;
    // the LF bytes before it stay.
    const std::size_t kept = controlLine ? line.contentStart : line.next;
    message.text.append(text.substr(line.start, kept - line.start));
  }
  jam.txtLen = static_cast<std::uint32_t>(message.text.size());

  Address origin{header.origZone, header.origNet, header.origNode, 0};
  Address destination{header.destZone, header.destNet, header.destNode, 0};
  if (found.intl) {
    origin = found.intl->origin;
    destination = found.intl->destination;
  }
  origin.point = found.fromPoint.value_or(0);
  destination.point = found.toPoint.value_or(0);
  message.subfields.push_back(subfield(jam_subfield::kOAddress, addressText(origin)));
  if (isNetmail(header, kind)) {
    message.subfields.push_back(subfield(jam_subfield::kDAddress, addressText(destination)));
  }
  message.subfields.push_back(subfield(jam_subfield::kSenderName, header.whoFrom));
  message.subfields.push_back(subfield(jam_subfield::kReceiverName, header.whoTo));
  message.subfields.push_back(subfield(jam_subfield::kSubject, header.subject));
  for (JamSubfield& field : control) message.subfields.push_back(std::move(field));
  return message;
}

}  // namespace tolvex
