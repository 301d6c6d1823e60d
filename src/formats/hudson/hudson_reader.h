// The Hudson message base, read only.
//
// Opening a base finds its files in a host directory (names compared
// case-blind, as DOS names), checks that each is a whole number of records
// and that MSGHDR.BBS and MSGIDX.BBS hold as many, reads MSGIDX.BBS and
// looks once at every header's text blocks: a message whose blocks lie
// outside MSGTXT.BBS, or which another message that is not deleted also
// claims, is damaged. A board's messages are then read header by header and
// their texts block by block; nothing is held of the base but its index and
// a byte of findings per record. The files are opened only for reading.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "formats/hudson/hudson_layout.h"

namespace tolvex {

class HostEncoding;
class HostFileSystem;

/// Why a message that is not deleted cannot be moved.
enum class HudsonDamage : std::uint8_t {
  none,
  blocksOutsideText,
  blocksShared,
  boardZero,
  boardAbove200,
  boardNotIndexed,
  numberNotIndexed,
  dateUnreadable,
  /// A length byte claims more bytes than its field holds.
  receiverOverlong,
  senderOverlong,
  subjectOverlong,
};

/// The words a warning names a damage with ("its text blocks lie outside
/// MSGTXT.BBS").
const char* hudsonDamageText(HudsonDamage damage);

/// One message of a board as the reader finds it.
struct HudsonMessageEntry {
  /// Its record number (from 0) in MSGHDR.BBS and MSGIDX.BBS.
  std::uint32_t record = 0;
  /// MsgNum, the number the base and the reply links know it by.
  std::uint16_t number = 0;
  /// MsgAttr bit 0 or MSGIDX.BBS number 0xFFFF.
  bool deleted = false;
  HudsonDamage damage = HudsonDamage::none;
  HudsonHeader header;

  bool movable() const { return !deleted && damage == HudsonDamage::none; }
};

class HudsonBase {
 public:
  /// Opens the base in a host directory; nullptr, with `error` saying why,
  /// when it cannot be read at all (a file missing or unreadable, lengths
  /// that are not whole records, MSGHDR.BBS and MSGIDX.BBS of different
  /// record counts).
  static std::unique_ptr<HudsonBase> open(HostFileSystem& host, const HostEncoding& encoding,
                                          const std::string& hostDirectory, std::string& error);
  ~HudsonBase();
  HudsonBase(const HudsonBase&) = delete;
  HudsonBase& operator=(const HudsonBase&) = delete;

  /// Each of the base's files by its name, with its identity as opened.
  const std::vector<NamedFile>& files() const { return files_; }
  /// The number of header records.
  std::uint32_t recordCount() const { return static_cast<std::uint32_t>(index_.size()); }

  /// Every message MSGIDX.BBS gives to a board, in message number order
  /// (equal numbers in record order), each with its header and findings;
  /// false, with `error`, when a header cannot be read.
  bool boardMessages(unsigned board, std::vector<HudsonMessageEntry>& messages, std::string& error);
  /// The text of a message that is not damaged: the first `length` bytes of
  /// each of its blocks, joined; false, with `error`, when it cannot be read.
  bool readText(const HudsonHeader& header, std::string& text, std::string& error);

 private:
  HudsonBase(HostFileSystem& host, std::string directory);
  bool openFiles(const HostEncoding& encoding, std::string& error);
  bool readIndex(std::string& error);
  bool findBlockClaims(std::string& error);
  bool readAt(int fd, const char* name, std::int64_t offset, void* buffer, std::size_t n,
              std::string& error);
  HudsonDamage damageOf(std::uint32_t record,
                        std::span<const unsigned char, hudson_layout::kHeaderRecordSize> bytes,
                        const HudsonHeader& header) const;

  HostFileSystem& host_;
  std::string directory_;
  int headerFd_ = -1;
  int textFd_ = -1;
  int indexFd_ = -1;
  std::int64_t headerLength_ = 0;
  std::int64_t textLength_ = 0;
  std::int64_t indexLength_ = 0;
  std::vector<HudsonIndexRecord> index_;
  std::vector<NamedFile> files_;
  /// Per record: what the look at every header found (bits of kBlocks...).
  std::vector<std::uint8_t> findings_;
};

}  // namespace tolvex
