// The four files of one JAM base on the DOS view, open for reading and
// writing, with the base's lock.
//
// A base is found by its DOS path without extension; its files are NAME.JHR,
// NAME.JDT, NAME.JDX and NAME.JLR, matched case-blind, and created with
// upper-case names, each only where no file is. A new base gets its header
// file first, with its fixed header, then its data files and its last-read
// file, so that a reader that waits for all four files never meets an
// incomplete header; a base whose creation was cut off is finished by the
// next open. A file that is not a JAM base is refused and left as it is. Writers lock the first
// byte of .JHR while they change the base: on Linux a write lock of the open file (F_OFD_SETLK),
// which meets the fcntl and lockf locks other JAM programs take and which no other descriptor of
// the file drops when it is closed. Every refusal leaves its text in `error()`, in the host's
// encoding.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"
#include "formats/jam/jam_layout.h"
#include "text/short_string.h"

namespace tolvex {

class HostEncoding;

enum class JamFile { header, text, index, lastRead };

/// What a base's files hold when it is looked at.
struct JamBaseState {
  JamFixedHeader fixed;
  std::int64_t headerLength = 0;
  std::int64_t textLength = 0;
  std::int64_t indexLength = 0;
  std::int64_t lastReadLength = 0;

  /// The number of index records, one per message number from BaseMsgNum.
  std::uint32_t indexCount() const {
    return static_cast<std::uint32_t>(indexLength / jam_layout::kIndexRecordSize);
  }
};

/// What is on disk under a JAM base path.
enum class JamBasePresence {
  /// None of its files exists: it can be created.
  missing,
  /// A JAM base, or one whose creation was begun and can be finished.
  usable,
  /// Files that are not a JAM base; `error` says why.
  refused,
  /// The files cannot be looked at; `error` says why.
  unreadable,
};

/// How long to try a base that another program holds locked, and how to
/// wait between tries (a test passes a clock of its own).
struct LockWait {
  std::chrono::milliseconds limit{10000};
  std::chrono::milliseconds interval{100};
  std::function<void(std::chrono::milliseconds)> sleep;
  /// Asked before each wait whether to stop waiting (the run was asked to
  /// end); the lock then fails at once.
  std::function<bool()> givenUp;
  /// Told once, when the first try finds the base locked, before the wait.
  std::function<void()> waiting;

  /// The limit for a person to read ("10 s", "0.3 s").
  std::string limitText() const;
};

class JamBaseFiles {
 public:
  JamBaseFiles(DosFiles& files, const HostEncoding& encoding, const ShortString& basePath);
  ~JamBaseFiles();
  JamBaseFiles(const JamBaseFiles&) = delete;
  JamBaseFiles& operator=(const JamBaseFiles&) = delete;

  /// Looks at the base's files without changing or keeping any; for a
  /// usable base whose fixed header is whole, `state` receives what it holds.
  JamBasePresence look(JamBaseState* state = nullptr);
  /// Opens the base's four files, creating what is missing of it (every
  /// file of a missing base; the header file, or the rest of its fixed
  /// header, of a begun one; a missing .JLR); false when it is refused or a
  /// call fails. The .JLR is opened for writing only with `writeLastRead`,
  /// the others always. `created` tells whether the header file was made
  /// now, with `dateCreated` as its creation date.
  bool openOrCreate(std::uint32_t dateCreated, bool writeLastRead, bool& created);
  /// Refuses the open base when one of its files is one of `others` (the
  /// same file, reached through a link or a second name): false, with
  /// `error` naming both.
  bool keepApartFrom(const std::vector<NamedFile>& others);
  /// Takes the lock on the first byte of .JHR, trying again while another
  /// program holds it, up to the wait's limit.
  bool lock(const LockWait& wait);
  /// The fixed header and the lengths, read afresh; false when the header
  /// file is no JAM base (it may have been replaced since it was opened).
  bool readState(JamBaseState& state);

  /// Reads n bytes at an offset; false when fewer are there.
  bool readAt(JamFile file, std::int64_t offset, void* buffer, std::size_t n);
  /// The index records from record `first` on, at most `count` of them.
  bool readIndex(std::uint32_t first, std::uint32_t count, std::vector<JamIndexRecord>& records);
  /// The fixed part of the message header at an offset of .JHR, when it is
  /// there whole and carries the signature.
  bool readMessageHeader(std::uint32_t offset, JamMessageHeader& header);
  /// Writes bytes at an offset; false unless all are written.
  bool writeAt(JamFile file, std::int64_t offset, std::string_view bytes);
  bool flush(JamFile file);
  bool truncate(JamFile file, std::int64_t length);

  /// The base path as the host shows it, for messages.
  const std::string& shownPath() const { return shownPath_; }
  /// Why the last call failed.
  const std::string& error() const { return error_; }

 private:
  ShortString nameOf(JamFile file) const;
  /// The base's directory, with its "\".
  ShortString directory() const;
  std::string shownName(JamFile file) const;
  bool fail(JamFile file, const std::string& what);
  bool createNew(JamFile file);
  bool openExisting(JamFile file, int mode = readWrite);
  void closeAll();

  DosFiles& files_;
  ShortString basePath_;
  std::string shownPath_;
  std::string error_;
  /// What one file of the base holds, as `look` found it.
  struct FileLook {
    bool exists = false;
    std::int64_t length = 0;
  };
  FileLook looks_[4];
  FileHandle handles_[4] = {0, 0, 0, 0};
  bool open_[4] = {false, false, false, false};
  bool created_[4] = {false, false, false, false};
  bool locked_ = false;
};

}  // namespace tolvex
