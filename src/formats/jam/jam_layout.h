// The layout of a JAM message base (revision 1): four files per area.
//
// NAME.JHR begins with a 1024-byte fixed header (signature, creation date,
// modification counter, active messages, password CRC, the number of the
// first message) followed by the message headers: 76 fixed bytes each, then
// `SubfieldLen` bytes of subfields (an id, a length, the data). NAME.JDT
// holds the texts, NAME.JDX one 8-byte index record per message number (the
// receiver's CRC and the header's offset), NAME.JLR the last-read records.
// This module is the only place that knows an offset; numbers are
// little-endian, decoded explicitly and bounded by the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/little_endian.h"

namespace tolvex {

namespace jam_layout {
inline constexpr char kHeaderExtension[] = ".JHR";
inline constexpr char kTextExtension[] = ".JDT";
inline constexpr char kIndexExtension[] = ".JDX";
inline constexpr char kLastReadExtension[] = ".JLR";

/// "JAM" and a NUL, at the start of the fixed header and of every message header.
inline constexpr std::string_view kSignature{"JAM\0", 4};

/// Offsets into a base's files are signed 32-bit numbers: no file of a base
/// grows past this one.
inline constexpr std::int64_t kLargestOffset = 0x7FFFFFFF;

// The fixed header of .JHR.
inline constexpr std::size_t kFixedHeaderSize = 1024;
inline constexpr std::size_t kDateCreatedOffset = 4;
inline constexpr std::size_t kDateCreatedSize = 4;
inline constexpr std::size_t kModCounterOffset = 8;
inline constexpr std::size_t kActiveMsgsOffset = 12;
inline constexpr std::size_t kBasePasswordCrcOffset = 16;
inline constexpr std::size_t kBaseMsgNumOffset = 20;

// A message header's fixed part.
inline constexpr std::size_t kMessageHeaderSize = 76;
inline constexpr std::size_t kRevisionOffset = 4;
inline constexpr std::size_t kSubfieldLenOffset = 8;
inline constexpr std::size_t kTimesReadOffset = 12;
inline constexpr std::size_t kMsgIdCrcOffset = 16;
inline constexpr std::size_t kReplyCrcOffset = 20;
inline constexpr std::size_t kReplyToOffset = 24;
inline constexpr std::size_t kReply1stOffset = 28;
inline constexpr std::size_t kReplyNextOffset = 32;
inline constexpr std::size_t kDateWrittenOffset = 36;
inline constexpr std::size_t kDateReceivedOffset = 40;
inline constexpr std::size_t kDateProcessedOffset = 44;
inline constexpr std::size_t kMessageNumberOffset = 48;
inline constexpr std::size_t kAttributeOffset = 52;
inline constexpr std::size_t kAttribute2Offset = 56;
inline constexpr std::size_t kTxtOffsetOffset = 60;
inline constexpr std::size_t kTxtLenOffset = 64;
inline constexpr std::size_t kPasswordCrcOffset = 68;
inline constexpr std::size_t kCostOffset = 72;
inline constexpr std::uint16_t kRevision = 1;

/// A subfield's id words and length before its data.
inline constexpr std::size_t kSubfieldHeaderSize = 8;

inline constexpr std::size_t kIndexRecordSize = 8;
inline constexpr std::size_t kLastReadRecordSize = 16;

/// A CRC field of a value that is absent, and the password CRC of none.
inline constexpr std::uint32_t kNoCrc = 0xFFFFFFFF;
/// An index record of a message number without a message holds this twice.
inline constexpr std::uint32_t kNoMessage = 0xFFFFFFFF;
}  // namespace jam_layout

/// The subfield ids (LoID; HiID is 0).
namespace jam_subfield {
inline constexpr std::uint16_t kOAddress = 0;
inline constexpr std::uint16_t kDAddress = 1;
inline constexpr std::uint16_t kSenderName = 2;
inline constexpr std::uint16_t kReceiverName = 3;
inline constexpr std::uint16_t kMsgId = 4;
inline constexpr std::uint16_t kReplyId = 5;
inline constexpr std::uint16_t kSubject = 6;
inline constexpr std::uint16_t kPid = 7;
inline constexpr std::uint16_t kTrace = 8;
inline constexpr std::uint16_t kEnclosedFile = 9;
inline constexpr std::uint16_t kEnclosedFileRequest = 11;
inline constexpr std::uint16_t kFtsKludge = 2000;
inline constexpr std::uint16_t kSeenBy2D = 2001;
inline constexpr std::uint16_t kPath2D = 2002;
inline constexpr std::uint16_t kFlags = 2003;
inline constexpr std::uint16_t kTzUtcInfo = 2004;

/// The most bytes a subfield of an id holds: the format's own limits for
/// names, addresses, the subject, MSGID, REPLYID, PID and FTSKLUDGE, and
/// FTSKLUDGE's 255 for the fields it gives none, so that a reader sized by
/// the format's largest field never meets a longer one.
std::size_t limitOf(std::uint16_t loId);
}  // namespace jam_subfield

/// The bits of a message's Attribute.
namespace jam_attr {
inline constexpr std::uint32_t kLocal = 0x00000001;
inline constexpr std::uint32_t kInTransit = 0x00000002;
inline constexpr std::uint32_t kPrivate = 0x00000004;
inline constexpr std::uint32_t kRead = 0x00000008;
inline constexpr std::uint32_t kSent = 0x00000010;
inline constexpr std::uint32_t kKillSent = 0x00000020;
inline constexpr std::uint32_t kArchiveSent = 0x00000040;
inline constexpr std::uint32_t kHold = 0x00000080;
inline constexpr std::uint32_t kCrash = 0x00000100;
inline constexpr std::uint32_t kImmediate = 0x00000200;
inline constexpr std::uint32_t kDirect = 0x00000400;
inline constexpr std::uint32_t kGate = 0x00000800;
inline constexpr std::uint32_t kFileRequest = 0x00001000;
inline constexpr std::uint32_t kFileAttach = 0x00002000;
inline constexpr std::uint32_t kTruncateFile = 0x00004000;
inline constexpr std::uint32_t kKillFile = 0x00008000;
inline constexpr std::uint32_t kReceiptRequest = 0x00010000;
inline constexpr std::uint32_t kConfirmRequest = 0x00020000;
inline constexpr std::uint32_t kForcePickup = 0x00400000;
inline constexpr std::uint32_t kTypeLocal = 0x00800000;
inline constexpr std::uint32_t kTypeEcho = 0x01000000;
inline constexpr std::uint32_t kTypeNet = 0x02000000;
inline constexpr std::uint32_t kLocked = 0x40000000;
inline constexpr std::uint32_t kDeleted = 0x80000000;
}  // namespace jam_attr

struct JamFixedHeader {
  std::uint32_t dateCreated = 0;
  std::uint32_t modCounter = 0;
  std::uint32_t activeMsgs = 0;
  std::uint32_t passwordCrc = jam_layout::kNoCrc;
  std::uint32_t baseMsgNum = 1;
};

struct JamSubfield {
  std::uint16_t loId = 0;
  std::uint16_t hiId = 0;
  std::string data;

  friend bool operator==(const JamSubfield&, const JamSubfield&) = default;
};

/// A message header's fixed part; `subfieldLen` is set when it is encoded.
struct JamMessageHeader {
  std::uint16_t revision = jam_layout::kRevision;
  std::uint32_t subfieldLen = 0;
  std::uint32_t timesRead = 0;
  std::uint32_t msgIdCrc = jam_layout::kNoCrc;
  std::uint32_t replyCrc = jam_layout::kNoCrc;
  std::uint32_t replyTo = 0;
  std::uint32_t reply1st = 0;
  std::uint32_t replyNext = 0;
  std::uint32_t dateWritten = 0;
  std::uint32_t dateReceived = 0;
  std::uint32_t dateProcessed = 0;
  std::uint32_t messageNumber = 0;
  std::uint32_t attribute = 0;
  std::uint32_t attribute2 = 0;
  std::uint32_t txtOffset = 0;
  std::uint32_t txtLen = 0;
  std::uint32_t passwordCrc = jam_layout::kNoCrc;
  std::uint32_t cost = 0;
};

/// One .JLR record: a user's last-read position in the base.
struct JamLastReadRecord {
  /// The JAM CRC of the user's name.
  std::uint32_t userCrc = jam_layout::kNoCrc;
  std::uint32_t userId = jam_layout::kNoCrc;
  std::uint32_t lastReadMsg = 0;
  std::uint32_t highReadMsg = 0;

  /// A record a program has given up: UserCRC and UserID both 0xFFFFFFFF.
  bool deleted() const { return userCrc == jam_layout::kNoCrc && userId == jam_layout::kNoCrc; }
  friend bool operator==(const JamLastReadRecord&, const JamLastReadRecord&) = default;
};

struct JamIndexRecord {
  std::uint32_t userCrc = jam_layout::kNoMessage;
  std::uint32_t headerOffset = jam_layout::kNoMessage;

  bool empty() const {
    return userCrc == jam_layout::kNoMessage && headerOffset == jam_layout::kNoMessage;
  }
};

/// Whether bytes begin with the JAM signature.
bool hasJamSignature(std::span<const unsigned char> bytes);

/// The 1024 bytes of a new base's fixed header (the reserved bytes zero).
std::string encodeFixedHeader(const JamFixedHeader& header);
/// The fixed header's fields from its first 24 bytes or more.
JamFixedHeader decodeFixedHeader(std::span<const unsigned char> bytes);

/// Appends a message header and its subfields, `subfieldLen` counted.
void appendMessageHeader(std::string& out, const JamMessageHeader& header,
                         const std::vector<JamSubfield>& subfields);
/// The fixed part decoded from its 76 bytes (signature not checked).
JamMessageHeader decodeMessageHeader(
    std::span<const unsigned char, jam_layout::kMessageHeaderSize> bytes);
/// The subfields of a header, when they fill the bytes exactly.
std::optional<std::vector<JamSubfield>> decodeSubfields(std::span<const unsigned char> bytes);

void appendIndexRecord(std::string& out, const JamIndexRecord& record);
JamIndexRecord decodeIndexRecord(
    std::span<const unsigned char, jam_layout::kIndexRecordSize> bytes);

void appendLastReadRecord(std::string& out, const JamLastReadRecord& record);
JamLastReadRecord decodeLastReadRecord(
    std::span<const unsigned char, jam_layout::kLastReadRecordSize> bytes);
/// The whole records of a .JLR's bytes, in order; bytes after the last
/// whole record are not decoded.
std::vector<JamLastReadRecord> decodeLastReadRecords(std::span<const unsigned char> bytes);

}  // namespace tolvex
