// The text is taken apart line by line: a line ends with CR (LF bytes right
// after the CR belong to its end, as LF carries no meaning in these texts).
// A line whose first byte is 0x01 is a kludge; its tag runs to the first ":"
// or blank. Plain "SEEN-BY:" lines count as control lines only in the block
// of control and empty lines that ends the text, where mail processors put
// them; in the body they are text a writer quoted.
#include "move/message_mapping.h"

#include <charconv>
#include <optional>

#include "formats/hudson/hudson_date.h"
#include "formats/jam/jam_crc.h"
#include "formats/jam/jam_date.h"

namespace tolvex {

namespace {

constexpr char kKludgeStart = '\x01';
constexpr std::string_view kSeenByTag = "SEEN-BY";
/// Readers keep PID in 40 bytes; a longer one is kept whole as a kludge.
constexpr std::size_t kMaxPidLength = 40;

/// One line of the text: where it starts, its content (without CR and LF)
/// and where the next line starts.
struct Line {
  std::size_t start = 0;
  std::string_view content;
  std::size_t next = 0;
};

std::vector<Line> linesOf(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\r', start);
    std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    while (next < text.size() && text[next] == '\n') ++next;
    lines.push_back({start, text.substr(start, end - start), next});
    start = next;
  }
  return lines;
}

/// A control line taken apart: its tag, and its value with the blanks
/// before it skipped.
struct Kludge {
  std::string_view tag;
  std::string_view value;
  std::string_view whole;  // without the 0x01
};

// A control line's text (without the 0x01 of a kludge) taken apart.
Kludge splitTag(std::string_view whole) {
  Kludge kludge;
  kludge.whole = whole;
  const std::size_t end = kludge.whole.find_first_of(": ");
  kludge.tag = kludge.whole.substr(0, end);
  if (end != std::string_view::npos) {
    std::size_t value = end;
    if (kludge.whole[value] == ':') ++value;
    while (value < kludge.whole.size() && kludge.whole[value] == ' ') ++value;
    kludge.value = kludge.whole.substr(value);
  }
  return kludge;
}

bool isPlainSeenBy(std::string_view content) {
  return content.starts_with(kSeenByTag) && content.size() > kSeenByTag.size() &&
         content[kSeenByTag.size()] == ':';
}

bool isKludge(std::string_view content) {
  return !content.empty() && content.front() == kKludgeStart;
}

// The first line of the block of control and empty lines that ends the text.
std::size_t trailingControlBlock(const std::vector<Line>& lines) {
  std::size_t first = lines.size();
  while (first > 0) {
    const std::string_view content = lines[first - 1].content;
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
// addresses when they can be read; a second MSGID, REPLY or PID, or one that
// cannot be read, stays a kludge, so nothing of the text is lost.
std::optional<JamSubfield> kludgeSubfield(const Kludge& kludge, MappedMessage& message,
                                          ControlFindings& found) {
  const std::string_view tag = kludge.tag;
  if (tag == "INTL" && !found.intl) {
    found.intl = intlOf(kludge.value);
    if (found.intl) return std::nullopt;
  } else if (tag == "FMPT" && !found.fromPoint) {
    found.fromPoint = numberOf(kludge.value);
    if (found.fromPoint) return std::nullopt;
  } else if (tag == "TOPT" && !found.toPoint) {
    found.toPoint = numberOf(kludge.value);
    if (found.toPoint) return std::nullopt;
  } else if (tag == "MSGID" && !found.msgId) {
    found.msgId = true;
    message.header.msgIdCrc = jamCrc(kludge.value);
    return subfield(jam_subfield::kMsgId, kludge.value);
  } else if (tag == "REPLY" && !found.reply) {
    found.reply = true;
    message.header.replyCrc = jamCrc(kludge.value);
    return subfield(jam_subfield::kReplyId, kludge.value);
  } else if (tag == "PID" && !found.pid && kludge.value.size() <= kMaxPidLength) {
    found.pid = true;
    return subfield(jam_subfield::kPid, kludge.value);
  } else if (tag == "Via") {
    return subfield(jam_subfield::kTrace, kludge.value);
  } else if (tag == "FLAGS") {
    return subfield(jam_subfield::kFlags, kludge.value);
  } else if (tag == "TZUTC") {
    return subfield(jam_subfield::kTzUtcInfo, kludge.value);
  } else if (tag == "PATH") {
    return subfield(jam_subfield::kPath2D, kludge.value);
  } else if (tag == kSeenByTag) {
    return subfield(jam_subfield::kSeenBy2D, kludge.value);
  }
  return subfield(jam_subfield::kFtsKludge, kludge.whole);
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
  const std::size_t trailing = trailingControlBlock(lines);
  std::vector<JamSubfield> control;
  ControlFindings found;
  message.text.reserve(text.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (isKludge(line.content)) {
      if (auto field = kludgeSubfield(splitTag(line.content.substr(1)), message, found)) {
        control.push_back(std::move(*field));
      }
    } else if (i >= trailing && isPlainSeenBy(line.content)) {
      control.push_back(subfield(jam_subfield::kSeenBy2D, splitTag(line.content).value));
    } else {
      message.text.append(text.substr(line.start, line.next - line.start));
    }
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
