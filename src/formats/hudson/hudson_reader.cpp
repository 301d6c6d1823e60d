// Reading the Hudson base: the checks that make it readable at all, the one
// look at every header's blocks, and the reads of one board's messages.
#include "formats/hudson/hudson_reader.h"

#include <fcntl.h>

#include <algorithm>

#include "dos/drive_map.h"
#include "dos/folded_directory_cache.h"
#include "dos/host_file_system.h"
#include "dos/regular_file.h"
#include "formats/hudson/hudson_date.h"
#include "formats/little_endian.h"

namespace tolvex {

namespace {

using namespace hudson_layout;

// Findings of the look at every header.
constexpr std::uint8_t kDeletedRecord = 0x01;
// A record holds at most one of these three findings: a deleted one is set aside before its blocks
// are looked at, and a claim past the end of the text file is never compared with the others.
constexpr std::uint8_t kBlocksOutside = 0x02;
constexpr std::uint8_t kBlocksShared = 0x04;

// MSGHDR.BBS is looked at in reads of this many records.
constexpr std::size_t kHeadersPerRead = 350;

// Either mark is enough, so a message that only one of the two files shows as deleted is still
// treated as deleted.
bool deletedRecord(const HudsonIndexRecord& index, std::uint8_t msgAttr) {
  return index.number == kDeletedIndexNumber || (msgAttr & hudson_msg_attr::kDeleted) != 0;
}

/// The text blocks one header claims.
struct BlockClaim {
  // Kept in 32 bits because the header's start and count are 16-bit words whose sum can reach
  // 131070. The range is half open: start 10 with 3 blocks ends at 13, and a claim starting at 13
  // does not overlap it.
  std::uint32_t start = 0;
  std::uint32_t end = 0;  // one past the last block
  std::uint32_t record = 0;
};

}  // namespace

const char* hudsonDamageText(HudsonDamage damage) {
  switch (damage) {
    case HudsonDamage::none:
      return "it is not damaged";
    case HudsonDamage::blocksOutsideText:
      return "its text blocks lie outside MSGTXT.BBS";
    case HudsonDamage::blocksShared:
      return "another message claims its text blocks";
    case HudsonDamage::boardZero:
      return "its header names board 0";
    case HudsonDamage::boardAbove200:
      return "its header names a board above 200";
    case HudsonDamage::boardNotIndexed:
      return "its header names another board than MSGIDX.BBS";
    case HudsonDamage::numberNotIndexed:
      return "its header holds another number than MSGIDX.BBS";
    case HudsonDamage::dateUnreadable:
      return "its date or time cannot be read";
    case HudsonDamage::receiverOverlong:
      return "its receiver's name claims more bytes than its field holds";
    case HudsonDamage::senderOverlong:
      return "its sender's name claims more bytes than its field holds";
    case HudsonDamage::subjectOverlong:
      return "its subject claims more bytes than its field holds";
  }
  // Reached only by a value that is no enumerator. The switch has no default, so a compiler that
  // checks enum switches can report a damage added without its words.
  return "it is damaged";
}

HudsonBase::HudsonBase(HostFileSystem& host, std::string directory)
    : host_(host), directory_(std::move(directory)) {}

HudsonBase::~HudsonBase() {
  // A descriptor of -1 was never opened or is already closed. A base that fails halfway through
  // open() is destroyed too, so this also closes what openFiles had opened by then.
  for (const int fd : {headerFd_, textFd_, indexFd_}) {
    if (fd >= 0) host_.close(fd);
  }
}

std::unique_ptr<HudsonBase> HudsonBase::open(HostFileSystem& host, const HostEncoding& encoding,
                                             const std::string& hostDirectory, std::string& error) {
  std::unique_ptr<HudsonBase> base(new HudsonBase(host, hostDirectory));
  // The order matters: openFiles sets the descriptors and lengths, readIndex needs them to fill
  // index_, and findBlockClaims sizes findings_ by index_ and consults it for deleted records.
  if (!base->openFiles(encoding, error) || !base->readIndex(error) ||
      !base->findBlockClaims(error)) {
    return nullptr;
  }
  return base;
}

bool HudsonBase::openFiles(const HostEncoding& encoding, std::string& error) {
  FoldedDirectoryCache names(host_, encoding);
  struct File {
    const char* name;
    std::size_t recordSize;
    int* fd;
    std::int64_t* length;
  };
  std::int64_t infoLength = 0;
  int infoFd = -1;
  // MSGINFO.BBS goes into locals because only its length is checked; the other three go into
  // members, which later reads use and the destructor closes.
  const File files[] = {{kInfoFileName, kInfoSize, &infoFd, &infoLength},
                        {kIndexFileName, kIndexRecordSize, &indexFd_, &indexLength_},
                        {kHeaderFileName, kHeaderRecordSize, &headerFd_, &headerLength_},
                        {kTextFileName, kTextBlockSize, &textFd_, &textLength_}};
  for (const File& file : files) {
    int listError = 0;
    const FoldedEntry* entry = names.find(directory_, file.name, listError);
    // Tested before the null entry, so that a directory that cannot be listed is not reported as a
    // file that is not there.
    if (listError < 0) {
      error = "cannot list " + directory_ + ": " + hostErrorText(listError);
      return false;
    }
    if (entry == nullptr) {
      error = std::string(file.name) + " is missing";
      return false;
    }
    const RegularFileOpen opened =
        openRegularFile(host_, joinHostPath(directory_, entry->hostName), O_RDONLY);
    if (!opened.opened()) {
      error = "cannot open " + std::string(file.name) + ": " + opened.failureText();
      return false;
    }
    const int fd = opened.fd;
    files_.push_back(
        {std::string("the Hudson base's ") + file.name, {opened.info.device, opened.info.inode}});
    *file.fd = fd;
    *file.length = host_.seek(fd, 0, SEEK_END);
    // MSGINFO.BBS is only measured: nothing in it is needed.
    if (file.fd == &infoFd) {
      host_.close(infoFd);
      infoFd = -1;
    }
    // The length is the end position the seek returned, negative on failure. It is tested only
    // after MSGINFO.BBS is closed, because the destructor does not know that descriptor and the
    // returns below would leave it open.
    if (*file.length < 0) {
      error = "cannot read " + std::string(file.name) + ": " +
              hostErrorText(static_cast<int>(*file.length));
      return false;
    }
    // For MSGHDR.BBS 374 bytes pass as two records and 375 are refused. An empty file passes as
    // zero records.
    if (*file.length % static_cast<std::int64_t>(file.recordSize) != 0) {
      error = std::string(file.name) + " is not a whole number of " +
              std::to_string(file.recordSize) + "-byte records";
      return false;
    }
  }
  // The remainder test above also lets through 0 or 812 bytes, so the single record is checked for
  // here.
  if (infoLength != static_cast<std::int64_t>(kInfoSize)) {
    error =
        std::string(kInfoFileName) + " is not one " + std::to_string(kInfoSize) + "-byte record";
    return false;
  }
  const std::int64_t headers = headerLength_ / static_cast<std::int64_t>(kHeaderRecordSize);
  const std::int64_t indexRecords = indexLength_ / static_cast<std::int64_t>(kIndexRecordSize);
  // With equal counts one record number serves both files, which is what lets the later code use
  // index_[record] for any header it reads.
  if (headers != indexRecords) {
    error = std::string(kHeaderFileName) + " holds " + std::to_string(headers) + " records, " +
            kIndexFileName + " " + std::to_string(indexRecords);
    return false;
  }
  return true;
}

// Fills the buffer with exactly n bytes or fails. It seeks first each time, so callers need not
// care where the last read, or the seek to the end that measured the file, left the position.
bool HudsonBase::readAt(int fd, const char* name, std::int64_t offset, void* buffer, std::size_t n,
                        std::string& error) {
  const std::int64_t position = host_.seek(fd, offset, SEEK_SET);
  if (position < 0) {
    error = "cannot read " + std::string(name) + ": " + hostErrorText(static_cast<int>(position));
    return false;
  }
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t got = 0;
  // One read may return fewer bytes than asked for, so the rest is asked for again at the point
  // reached.
  while (got < n) {
    const ssize_t count = host_.read(fd, bytes + got, n - got);
    if (count < 0) {
      error = "cannot read " + std::string(name) + ": " + hostErrorText(static_cast<int>(count));
      return false;
    }
    // The lengths were measured at opening, so an early end means the file has shrunk since;
    // without this return the loop would never finish.
    if (count == 0) {
      error = std::string(name) + " ended early: another program changed it";
      return false;
    }
    got += static_cast<std::size_t>(count);
  }
  return true;
}

bool HudsonBase::readIndex(std::string& error) {
  const auto count = static_cast<std::size_t>(indexLength_ / kIndexRecordSize);
  std::vector<unsigned char> bytes(count * kIndexRecordSize);
  if (!readAt(indexFd_, kIndexFileName, 0, bytes.data(), bytes.size(), error)) return false;
  index_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    index_.push_back(decodeHudsonIndexRecord(std::span<const unsigned char, kIndexRecordSize>(
        bytes.data() + i * kIndexRecordSize, kIndexRecordSize)));
  }
  // The whole index is in memory now. Setting -1 keeps the destructor from closing the descriptor
  // a second time.
  host_.close(indexFd_);
  indexFd_ = -1;
  return true;
}

// Every header that is not deleted claims its blocks; a claim that reaches
// past MSGTXT.BBS is damage, and so is a block claimed twice (both claims:
// which of them is right cannot be told). Deleted messages keep stale block
// numbers that a packer may have handed on, so their claims do not count.
bool HudsonBase::findBlockClaims(std::string& error) {
  // One byte per record, 0 meaning nothing was found; damageOf and boardMessages look it up by
  // record number.
  findings_.assign(index_.size(), 0);
  const auto textBlocks = static_cast<std::uint32_t>(textLength_ / kTextBlockSize);
  std::vector<BlockClaim> claims;
  std::vector<unsigned char> chunk(kHeadersPerRead * kHeaderRecordSize);
  for (std::size_t first = 0; first < index_.size(); first += kHeadersPerRead) {
    // The last read takes what is left: 800 records are read as 350, 350 and 100.
    const std::size_t count = std::min(kHeadersPerRead, index_.size() - first);
    if (!readAt(headerFd_, kHeaderFileName, static_cast<std::int64_t>(first * kHeaderRecordSize),
                chunk.data(), count * kHeaderRecordSize, error)) {
      return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::span<const unsigned char> header(chunk.data() + i * kHeaderRecordSize,
                                                  kHeaderRecordSize);
      const auto record = static_cast<std::uint32_t>(first + i);
      if (deletedRecord(index_[record], header[kMsgAttrOffset])) {
        findings_[record] = kDeletedRecord;
        continue;
      }
      const std::uint32_t start = wordAt(header, kStartBlockOffset);
      const std::uint32_t blocks = wordAt(header, kNumBlocksOffset);
      // A message of no blocks has an empty text wherever it points.
      if (blocks == 0) continue;
      // A claim may end exactly at the end of the file: with 10 blocks in MSGTXT.BBS, start 7 with
      // 3 blocks is kept and start 8 with 3 is outside.
      if (start + blocks > textBlocks) {
        findings_[record] |= kBlocksOutside;
      } else {
        claims.push_back({start, start + blocks, record});
      }
    }
  }
  // Sorting by start lets one pass find every overlap; the record number settles equal starts so
  // that the order is fixed.
  std::sort(claims.begin(), claims.end(), [](const BlockClaim& a, const BlockClaim& b) {
    return a.start != b.start ? a.start < b.start : a.record < b.record;
  });
  const BlockClaim* reaching = nullptr;  // the claim that reaches furthest so far
  for (const BlockClaim& claim : claims) {
    // Comparing with the furthest-reaching claim, not the previous one, finds overlaps across a
    // short claim. With 0 to 10, 2 to 4 and 5 to 6 (ends excluded), the third does not touch the
    // second but lies within the first, so all three are marked.
    if (reaching != nullptr && claim.start < reaching->end) {
      findings_[claim.record] |= kBlocksShared;
      findings_[reaching->record] |= kBlocksShared;
    }
    // The pointer is to an element of claims, which no longer changes here, so it stays valid
    // through the loop.
    if (reaching == nullptr || claim.end > reaching->end) reaching = &claim;
  }
  return true;
}

// Returns the first damage that applies, so a message with several is named by the earliest test
// here. The caller asks only about messages that are not deleted, since a deleted one may hold
// 0xFFFF in the index and would fail the number test.
HudsonDamage HudsonBase::damageOf(std::uint32_t record,
                                  std::span<const unsigned char, kHeaderRecordSize> bytes,
                                  const HudsonHeader& header) const {
  if (header.board == 0) return HudsonDamage::boardZero;
  if (header.board > kLastBoard) return HudsonDamage::boardAbove200;
  if (header.board != index_[record].board) return HudsonDamage::boardNotIndexed;
  if (header.msgNum != index_[record].number) return HudsonDamage::numberNotIndexed;
  // The block findings date from open(); they are not worked out again from the header just read.
  if ((findings_[record] & kBlocksOutside) != 0) return HudsonDamage::blocksOutsideText;
  if ((findings_[record] & kBlocksShared) != 0) return HudsonDamage::blocksShared;
  // A string cut to its field would carry the field's filler bytes as text.
  if (const std::optional<HudsonString> overlong = overlongString(bytes)) {
    switch (*overlong) {
      case HudsonString::whoTo:
        return HudsonDamage::receiverOverlong;
      case HudsonString::whoFrom:
        return HudsonDamage::senderOverlong;
      case HudsonString::subject:
        return HudsonDamage::subjectOverlong;
      case HudsonString::postTime:
      case HudsonString::postDate:
        return HudsonDamage::dateUnreadable;
    }
  }
  if (!parseHudsonPostTime(header.postDate, header.postTime)) return HudsonDamage::dateUnreadable;
  return HudsonDamage::none;
}

// The index in memory picks the records, so only this board's headers are read. The board is not
// checked against 1 to 200: asking for 0 returns the records indexed there, and damageOf marks
// those not deleted as damaged. After a failed read the list holds the entries read before it,
// unsorted.
bool HudsonBase::boardMessages(unsigned board, std::vector<HudsonMessageEntry>& messages,
                               std::string& error) {
  messages.clear();
  unsigned char bytes[kHeaderRecordSize];
  for (std::uint32_t record = 0; record < index_.size(); ++record) {
    if (index_[record].board != board) continue;
    if (!readAt(headerFd_, kHeaderFileName, std::int64_t{record} * kHeaderRecordSize, bytes,
                kHeaderRecordSize, error)) {
      return false;
    }
    HudsonMessageEntry entry;
    entry.record = record;
    entry.header = decodeHudsonHeader(std::span<const unsigned char, kHeaderRecordSize>(bytes));
    // Taken from the header, because the index may hold 0xFFFF for a deleted message, which would
    // sort it away from its place.
    entry.number = entry.header.msgNum;
    // What the first look found decides, so that a header changed since
    // cannot slip past it.
    entry.deleted = (findings_[record] & kDeletedRecord) != 0 ||
                    deletedRecord(index_[record], entry.header.msgAttr);
    // A deleted entry keeps damage none, so callers must test deleted as well, as movable() does.
    if (!entry.deleted) {
      entry.damage =
          damageOf(record, std::span<const unsigned char, kHeaderRecordSize>(bytes), entry.header);
    }
    messages.push_back(std::move(entry));
  }
  // Records were added in rising order, so a stable sort keeps equal numbers in record order.
  std::stable_sort(
      messages.begin(), messages.end(),
      [](const HudsonMessageEntry& a, const HudsonMessageEntry& b) { return a.number < b.number; });
  return true;
}

bool HudsonBase::readText(const HudsonHeader& header, std::string& text, std::string& error) {
  text.clear();
  if (header.numBlocks == 0) return true;
  const std::int64_t end = (std::int64_t{header.startBlock} + header.numBlocks) * kTextBlockSize;
  // The header may have been read after the look at open(), so its range is tested again, in 64
  // bits, against the length measured then.
  if (end > textLength_) {
    error = std::string(kTextFileName) + " does not hold the message's blocks";
    return false;
  }
  std::vector<unsigned char> blocks(std::size_t{header.numBlocks} * kTextBlockSize);
  if (!readAt(textFd_, kTextFileName, std::int64_t{header.startBlock} * kTextBlockSize,
              blocks.data(), blocks.size(), error)) {
    return false;
  }
  text.reserve(std::size_t{header.numBlocks} * kTextBlockCapacity);
  for (std::size_t at = 0; at < blocks.size(); at += kTextBlockSize) {
    // A length byte is at most 255 and 255 bytes follow it in the block, so the copy cannot run
    // into the next block.
    const std::size_t length = blocks[at];
    text.append(reinterpret_cast<const char*>(blocks.data() + at + 1), length);
  }
  return true;
}

}  // namespace tolvex
