// Encoding and decoding of JAM's records, little-endian, bounded by the bytes
// given.
#include "formats/jam/jam_layout.h"

#include <algorithm>

namespace tolvex {

using namespace jam_layout;

// An id not listed here, known or not, gets the widest limit, so a new short field needs a case of
// its own.
std::size_t jam_subfield::limitOf(std::uint16_t loId) {
  constexpr std::size_t kNameLimit = 100;
  constexpr std::size_t kPidLimit = 40;
  constexpr std::size_t kKludgeLimit = 255;
  switch (loId) {
    case kOAddress:
    case kDAddress:
    case kSenderName:
    case kReceiverName:
    case kMsgId:
    case kReplyId:
    case kSubject:
      return kNameLimit;
    case kPid:
      return kPidLimit;
    default:
      return kKludgeLimit;
  }
}

// The length is tested first, so fewer bytes than the signature give false and are not read past.
// The comparison is made as unsigned char because plain char may be signed.
bool hasJamSignature(std::span<const unsigned char> bytes) {
  return bytes.size() >= kSignature.size() &&
         std::equal(kSignature.begin(), kSignature.end(), bytes.begin(),
                    [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

// Starts from zeros, so whatever lies between and after the fields is zero and the result has the
// full fixed size whatever the header holds. `isBegunFixedHeader` compares files with this output
// byte by byte.
std::string encodeFixedHeader(const JamFixedHeader& header) {
  std::string out(kFixedHeaderSize, '\0');
  out.replace(0, kSignature.size(), kSignature);
  putLong(out, kDateCreatedOffset, header.dateCreated);
  putLong(out, kModCounterOffset, header.modCounter);
  putLong(out, kActiveMsgsOffset, header.activeMsgs);
  putLong(out, kBasePasswordCrcOffset, header.passwordCrc);
  putLong(out, kBaseMsgNumOffset, header.baseMsgNum);
  return out;
}

JamFixedHeader decodeFixedHeader(std::span<const unsigned char> bytes) {
  JamFixedHeader header;
  // Too few bytes to reach the end of the last field give a default header, with no sign of
  // failure. The signature is not tested either, so callers check both beforehand.
  if (bytes.size() < kBaseMsgNumOffset + 4) return header;
  header.dateCreated = longAt(bytes, kDateCreatedOffset);
  header.modCounter = longAt(bytes, kModCounterOffset);
  header.activeMsgs = longAt(bytes, kActiveMsgsOffset);
  header.passwordCrc = longAt(bytes, kBasePasswordCrcOffset);
  header.baseMsgNum = longAt(bytes, kBaseMsgNumOffset);
  return header;
}

// The length field is computed from `subfields`; `header.subfieldLen` is ignored and need not be
// set. Data of 5 and 10 bytes with 8-byte subfield headers gives 13 + 18 = 31. The record is
// appended, so what `out` already holds stays.
void appendMessageHeader(std::string& out, const JamMessageHeader& header,
                         const std::vector<JamSubfield>& subfields) {
  std::uint32_t subfieldLen = 0;
  for (const JamSubfield& subfield : subfields) {
    subfieldLen += static_cast<std::uint32_t>(kSubfieldHeaderSize + subfield.data.size());
  }
  out += kSignature;
  appendWord(out, header.revision);
  appendWord(out, 0);  // reserved
  appendLong(out, subfieldLen);
  // The order of this list is the order on disk. It must agree with the offsets that
  // `decodeMessageHeader` reads, or fields change places without any error.
  for (const std::uint32_t value :
       {header.timesRead, header.msgIdCrc, header.replyCrc, header.replyTo, header.reply1st,
        header.replyNext, header.dateWritten, header.dateReceived, header.dateProcessed,
        header.messageNumber, header.attribute, header.attribute2, header.txtOffset, header.txtLen,
        header.passwordCrc, header.cost}) {
    appendLong(out, value);
  }
  for (const JamSubfield& subfield : subfields) {
    appendWord(out, subfield.loId);
    appendWord(out, subfield.hiId);
    appendLong(out, static_cast<std::uint32_t>(subfield.data.size()));
    out += subfield.data;
  }
}

// The span's fixed size guarantees that every offset is inside it. The signature is not looked at;
// `readMessageHeader` does that before calling.
JamMessageHeader decodeMessageHeader(std::span<const unsigned char, kMessageHeaderSize> bytes) {
  JamMessageHeader header;
  header.revision = wordAt(bytes, kRevisionOffset);
  header.subfieldLen = longAt(bytes, kSubfieldLenOffset);
  header.timesRead = longAt(bytes, kTimesReadOffset);
  header.msgIdCrc = longAt(bytes, kMsgIdCrcOffset);
  header.replyCrc = longAt(bytes, kReplyCrcOffset);
  header.replyTo = longAt(bytes, kReplyToOffset);
  header.reply1st = longAt(bytes, kReply1stOffset);
  header.replyNext = longAt(bytes, kReplyNextOffset);
  header.dateWritten = longAt(bytes, kDateWrittenOffset);
  header.dateReceived = longAt(bytes, kDateReceivedOffset);
  header.dateProcessed = longAt(bytes, kDateProcessedOffset);
  header.messageNumber = longAt(bytes, kMessageNumberOffset);
  header.attribute = longAt(bytes, kAttributeOffset);
  header.attribute2 = longAt(bytes, kAttribute2Offset);
  header.txtOffset = longAt(bytes, kTxtOffsetOffset);
  header.txtLen = longAt(bytes, kTxtLenOffset);
  header.passwordCrc = longAt(bytes, kPasswordCrcOffset);
  header.cost = longAt(bytes, kCostOffset);
  return header;
}

// Gives all subfields or nothing: one cut off in its header or data voids the whole list. No bytes
// at all is valid and gives an empty list, which is not the same as no value.
std::optional<std::vector<JamSubfield>> decodeSubfields(std::span<const unsigned char> bytes) {
  std::vector<JamSubfield> subfields;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < kSubfieldHeaderSize) return std::nullopt;
    JamSubfield subfield;
    subfield.loId = wordAt(bytes, at);
    subfield.hiId = wordAt(bytes, at + 2);
    const std::uint32_t length = longAt(bytes, at + 4);
    at += kSubfieldHeaderSize;
    // Compared with what is left, not by adding to `at`, so a huge length cannot overflow the sum.
    // With 12 bytes and a length of 5, 4 are left after the header and the result is nothing.
    if (length > bytes.size() - at) return std::nullopt;
    subfield.data.assign(reinterpret_cast<const char*>(bytes.data() + at), length);
    at += length;
    subfields.push_back(std::move(subfield));
  }
  return subfields;
}

void appendIndexRecord(std::string& out, const JamIndexRecord& record) {
  appendLong(out, record.userCrc);
  appendLong(out, record.headerOffset);
}

// The values come in the order of the struct's members, the same order in which
// `appendIndexRecord` writes them.
JamIndexRecord decodeIndexRecord(std::span<const unsigned char, kIndexRecordSize> bytes) {
  return {longAt(bytes, 0), longAt(bytes, 4)};
}

void appendLastReadRecord(std::string& out, const JamLastReadRecord& record) {
  // Order on disk, read back by `decodeLastReadRecord` at offsets 0, 4, 8 and 12.
  for (const std::uint32_t value :
       {record.userCrc, record.userId, record.lastReadMsg, record.highReadMsg}) {
    appendLong(out, value);
  }
}

JamLastReadRecord decodeLastReadRecord(std::span<const unsigned char, kLastReadRecordSize> bytes) {
  return {longAt(bytes, 0), longAt(bytes, 4), longAt(bytes, 8), longAt(bytes, 12)};
}

std::vector<JamLastReadRecord> decodeLastReadRecords(std::span<const unsigned char> bytes) {
  std::vector<JamLastReadRecord> records;
  records.reserve(bytes.size() / kLastReadRecordSize);
  // An incomplete record at the end is left out without an error: 40 bytes of 16-byte records give
  // 2, and the last 8 bytes are ignored.
  for (std::size_t at = 0; at + kLastReadRecordSize <= bytes.size(); at += kLastReadRecordSize) {
    records.push_back(decodeLastReadRecord(bytes.subspan(at).first<kLastReadRecordSize>()));
  }
  return records;
}

}  // namespace tolvex
