// The layout of the Hudson message base: one base per system, boards 1 to
// 200, kept in five files of fixed-size records.
//
// MSGINFO.BBS holds one record of counts; MSGIDX.BBS one 3-byte record (the
// message number and board) per MSGHDR.BBS record, in the same order;
// MSGTOIDX.BBS the receivers; MSGHDR.BBS the 187-byte message headers;
// MSGTXT.BBS the texts in 256-byte blocks (a length byte, then up to 255
// bytes of text). Texts in the headers are Turbo Pascal strings: a length
// byte, then the field's bytes, of which only `length` count. This module is
// the only place that knows an offset; numbers are little-endian, decoded
// explicitly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tolvex {

namespace hudson_layout {
inline constexpr char kInfoFileName[] = "MSGINFO.BBS";
inline constexpr char kIndexFileName[] = "MSGIDX.BBS";
inline constexpr char kToIndexFileName[] = "MSGTOIDX.BBS";
inline constexpr char kHeaderFileName[] = "MSGHDR.BBS";
inline constexpr char kTextFileName[] = "MSGTXT.BBS";
inline constexpr char kLastReadFileName[] = "LASTREAD.BBS";

inline constexpr std::uint16_t kFirstBoard = 1;
inline constexpr std::uint16_t kLastBoard = 200;

// MSGINFO.BBS: one record.
inline constexpr std::size_t kInfoSize = 406;
inline constexpr std::size_t kLowMsgOffset = 0;
inline constexpr std::size_t kHighMsgOffset = 2;
inline constexpr std::size_t kTotalMsgsOffset = 4;
/// ActiveMsgs of board n (1-based) is the word at 6 + 2 (n - 1).
inline constexpr std::size_t kBoardActiveOffset = 6;

// MSGIDX.BBS: one record per header record.
inline constexpr std::size_t kIndexRecordSize = 3;
inline constexpr std::size_t kIndexNumberOffset = 0;
inline constexpr std::size_t kIndexBoardOffset = 2;
/// The number an index record of a deleted message holds.
inline constexpr std::uint16_t kDeletedIndexNumber = 0xFFFF;

// MSGTOIDX.BBS: the receiver of each header record.
inline constexpr std::size_t kToIndexRecordSize = 36;
inline constexpr std::size_t kToIndexNameSize = 35;

// MSGHDR.BBS: the message headers.
inline constexpr std::size_t kHeaderRecordSize = 187;
inline constexpr std::size_t kMsgNumOffset = 0;
inline constexpr std::size_t kPrevReplyOffset = 2;
inline constexpr std::size_t kNextReplyOffset = 4;
inline constexpr std::size_t kTimesReadOffset = 6;
inline constexpr std::size_t kStartBlockOffset = 8;
inline constexpr std::size_t kNumBlocksOffset = 10;
inline constexpr std::size_t kDestNetOffset = 12;
inline constexpr std::size_t kDestNodeOffset = 14;
inline constexpr std::size_t kOrigNetOffset = 16;
inline constexpr std::size_t kOrigNodeOffset = 18;
inline constexpr std::size_t kDestZoneOffset = 20;
inline constexpr std::size_t kOrigZoneOffset = 21;
inline constexpr std::size_t kCostOffset = 22;
inline constexpr std::size_t kMsgAttrOffset = 24;
inline constexpr std::size_t kNetAttrOffset = 25;
inline constexpr std::size_t kBoardOffset = 26;
// The strings: offset of the length byte, and the most bytes they hold.
inline constexpr std::size_t kPostTimeOffset = 27;
inline constexpr std::size_t kPostTimeSize = 5;
inline constexpr std::size_t kPostDateOffset = 33;
inline constexpr std::size_t kPostDateSize = 8;
inline constexpr std::size_t kWhoToOffset = 42;
inline constexpr std::size_t kWhoToSize = 35;
inline constexpr std::size_t kWhoFromOffset = 78;
inline constexpr std::size_t kWhoFromSize = 35;
inline constexpr std::size_t kSubjectOffset = 114;
inline constexpr std::size_t kSubjectSize = 72;

// MSGTXT.BBS: the text blocks.
inline constexpr std::size_t kTextBlockSize = 256;
inline constexpr std::size_t kTextBlockCapacity = 255;

// LASTREAD.BBS: 200 words per user; board n's is the word at 2 (n - 1).
inline constexpr std::size_t kLastReadRecordSize = 400;
}  // namespace hudson_layout

/// The bits of MsgAttr.
namespace hudson_msg_attr {
inline constexpr std::uint8_t kDeleted = 0x01;
inline constexpr std::uint8_t kUnmovedNetmail = 0x02;
inline constexpr std::uint8_t kNetmail = 0x04;
inline constexpr std::uint8_t kPrivate = 0x08;
inline constexpr std::uint8_t kReceived = 0x10;
inline constexpr std::uint8_t kUnmovedEchomail = 0x20;
inline constexpr std::uint8_t kLocal = 0x40;
}  // namespace hudson_msg_attr

/// The bits of NetAttr.
namespace hudson_net_attr {
inline constexpr std::uint8_t kKillSent = 0x01;
inline constexpr std::uint8_t kSent = 0x02;
inline constexpr std::uint8_t kFileAttach = 0x04;
inline constexpr std::uint8_t kCrash = 0x08;
inline constexpr std::uint8_t kReceiptRequest = 0x10;
inline constexpr std::uint8_t kAuditRequest = 0x20;
inline constexpr std::uint8_t kIsReturnReceipt = 0x40;
/// Reserved in some descriptions of the format, file request in others.
inline constexpr std::uint8_t kFileRequest = 0x80;
}  // namespace hudson_net_attr

/// One MSGIDX.BBS record.
struct HudsonIndexRecord {
  std::uint16_t number = 0;
  std::uint8_t board = 0;
};

/// One MSGHDR.BBS record, its strings cut to their length bytes (a length
/// byte beyond the field counts as the whole field).
struct HudsonHeader {
  std::uint16_t msgNum = 0;
  std::uint16_t prevReply = 0;
  std::uint16_t nextReply = 0;
  std::uint16_t timesRead = 0;
  std::uint16_t startBlock = 0;
  std::uint16_t numBlocks = 0;
  std::uint16_t destNet = 0;
  std::uint16_t destNode = 0;
  std::uint16_t origNet = 0;
  std::uint16_t origNode = 0;
  std::uint8_t destZone = 0;
  std::uint8_t origZone = 0;
  std::uint16_t cost = 0;
  std::uint8_t msgAttr = 0;
  std::uint8_t netAttr = 0;
  std::uint8_t board = 0;
  std::string postTime;
  std::string postDate;
  std::string whoTo;
  std::string whoFrom;
  std::string subject;
};

/// The index record decoded from its 3 bytes.
HudsonIndexRecord decodeHudsonIndexRecord(
    std::span<const unsigned char, hudson_layout::kIndexRecordSize> bytes);

/// The header decoded from its 187 bytes.
HudsonHeader decodeHudsonHeader(
    std::span<const unsigned char, hudson_layout::kHeaderRecordSize> bytes);

/// The strings of a header.
enum class HudsonString { postTime, postDate, whoTo, whoFrom, subject };

/// The first string of a header whose length byte claims more bytes than its
/// field holds; nothing when every one fits.
std::optional<HudsonString> overlongString(
    std::span<const unsigned char, hudson_layout::kHeaderRecordSize> bytes);

/// The Turbo Pascal string at an offset: the length byte, then at most
/// `size` bytes.
std::string pascalStringAt(std::span<const unsigned char> record, std::size_t offset,
                           std::size_t size);

}  // namespace tolvex
