// One Hudson message as a JAM message: its header fields, subfields and
// text.
//
// The names and the subject become SENDERNAME, RECEIVERNAME and SUBJECT;
// the header's addresses, with the zones and nets of ^AINTL and the points
// of ^AFMPT and ^ATOPT, become OADDRESS and (for netmail) DADDRESS, and
// those three kludges are not kept otherwise. A header address of zone 0
// takes the zone of an address of the message of the same net and node,
// else that of GEcho's main address when it is known. The text's control lines go to
// their subfields in the order they stand: ^AMSGID, ^AREPLY (with their
// CRCs), ^APID, ^AVia, ^AFLAGS, ^ATZUTC, ^APATH, SEEN-BY lines (as kludges,
// or plain at the end of the text), and every other kludge as FTSKLUDGE.
// All other text stays byte for byte. The message number, the text's offset
// and the reply links are the caller's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/hudson/hudson_layout.h"
#include "formats/jam/jam_layout.h"

namespace tolvex {

/// The kind of area a message is moved into, which sets its type bit.
enum class AreaKind : std::uint8_t {
  netmail,
  echomail,
  local,
  /// Not known: netmail for messages with the netmail attribute, echomail
  /// for the rest.
  byAttribute,
};

/// The zone of GEcho's main address; 0 when it is not known.
struct MainZone {
  std::uint16_t zone = 0;
};

struct MappedMessage {
  JamMessageHeader header;
  std::vector<JamSubfield> subfields;
  std::string text;
};

/// The JAM message of a Hudson message whose date parses; `processedDate`
/// is the time of the move as a JAM date.
MappedMessage mapHudsonMessage(const HudsonHeader& header, std::string_view text, AreaKind kind,
                               std::uint32_t processedDate, MainZone mainZone);

/// The JAM attributes of a Hudson message in an area of a kind.
std::uint32_t jamAttributesOf(const HudsonHeader& header, AreaKind kind);

}  // namespace tolvex
