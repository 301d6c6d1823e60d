// The record of what is done: TOLVMOVE.LOG beside the batch file.
//
// A text file in code page 437, one entry a line, each line written whole
// in one call and flushed before the move goes on. Each entry begins with
// the local date and time it was written at, "YYYY-MM-DD HH:MM:SS", so that
// the record reads as a log too; an entry written without them, by an
// earlier version, is read as well:
//
//   BEGUN <board> <path> <count> <.JHR> <.JDT> <.JDX> <ModCounter> <first>
//         <date> <kind>
//       before anything of the line is written: how many messages it moves,
//       the lengths of the base's files, its ModCounter, the number the
//       first message gets, and what else the bytes of its messages depend
//       on: the time of the move (a JAM date) and the kind of area they are
//       written for ("netmail", "echomail", "local", or "attribute" when
//       each message's netmail attribute decides), so that a later run can
//       tell what an interrupted one left from what another program wrote;
//   WRITTEN <board> <path>
//       the texts and headers are on disk; the index comes next;
//   PUTBACK <board> <path>
//       the line failed and its base was put back as it was: the base holds
//       nothing of it, and the line is moved afresh;
//   DONE <board> <path> <count>
//       the line is done.
//
// A BEGUN entry of an earlier version, without the date and the kind, is
// read as well.
//
// The last entry of a board and path tells the state of its line. Lines
// beginning with ";" are comments; a last line without its line break is
// the remnant of an entry that was being written when the run ended: it
// does not count and is cut before the next entry. Paths are compared as
// the DOS view compares names. Deleting every line that names a board and
// path moves that line again.
//
// A run that moves holds the record open with its exclusive lock from the
// moment it reads it (or, finding none, creates it) to its end: a second run on the same
// batch finds it held and ends before it moves anything. The record is
// written only into a regular file of the user's own with no other name,
// never through a link.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"
#include "move/message_mapping.h"
#include "text/short_string.h"

namespace tolvex {

class DosFiles;
class HostEncoding;
class HostFileSystem;

/// Whether two JAM base paths reach the same base on the host.
bool sameJamBase(DosFiles& files, const ShortString& one, const ShortString& other);

/// The lengths and counters a line began from.
struct BegunLine {
  std::uint32_t count = 0;
  std::int64_t headerLength = 0;
  std::int64_t textLength = 0;
  std::int64_t indexLength = 0;
  std::uint32_t modCounter = 0;
  std::uint32_t firstNumber = 0;
  /// The time of the move and the kind of area, which the bytes of the
  /// line's messages depend on; not known from an entry of an earlier
  /// version.
  std::optional<std::uint32_t> processedDate;
  std::optional<AreaKind> kind;
};

/// The numbers a line gave its messages.
struct NumberRange {
  std::uint32_t first = 0;
  std::uint32_t count = 0;

  bool holds(std::uint32_t number) const { return number >= first && number - first < count; }
};

/// Where a line stands. A line that was put back stands where none was
/// begun.
struct LineState {
  enum class Stage { none, begun, written, done };
  Stage stage = Stage::none;
  /// What the line's last BEGUN entry said (kept after WRITTEN and DONE).
  BegunLine begun;
  /// The messages moved, when done.
  std::uint32_t moved = 0;

  /// The numbers of a done line's messages; nothing when the line is not
  /// done or the record does not tell them (no BEGUN entry of the line).
  std::optional<NumberRange> doneNumbers() const;
};

/// The states of the lines, each by the last entry of its board and path,
/// keyed as the record compares them (`doneKeyOf`).
using DoneStates = std::map<std::string, LineState>;

/// The key of a board and a JAM base path in `DoneStates`.
std::string doneKeyOf(std::uint16_t board, const ShortString& path);

/// Reads a record's text (code page 437) into the states of its lines and
/// the length of the text up to its last whole line; false, with the number
/// of the first line that is no entry, when there is one.
bool readDoneStates(std::string_view content, DoneStates& states, std::int64_t& wholeLength,
                    unsigned& badLine);

class DoneRecord {
 public:
  static constexpr char kFileName[] = "TOLVMOVE.LOG";

  /// The local time now, as a JAM date (seconds of the wall clock).
  using Clock = std::function<std::uint32_t()>;

  /// The record in a host directory, whose entries are dated by a clock;
  /// nothing is read or written yet.
  DoneRecord(HostFileSystem& host, const HostEncoding& encoding, std::string hostDirectory,
             Clock clock);
  ~DoneRecord();
  DoneRecord(const DoneRecord&) = delete;
  DoneRecord& operator=(const DoneRecord&) = delete;

  /// Reads the record when there is one; false, with `error`, when it
  /// cannot be read or holds a line that is no entry, or when the name is
  /// no file of the user's own that the record may be kept in (a link, a
  /// file with other names, another user's file, a FIFO, a device). For a
  /// run that moves (`forMoving`), the record stays open and locked until
  /// the record is destroyed, so that one run at a time carries the batch
  /// out; false too when another run holds it.
  bool load(bool forMoving, std::string& error);

  /// The state of a board's line into a JAM base path.
  LineState stateOf(std::uint16_t board, const ShortString& path) const;
  /// The same, where the record may name the base by another path that
  /// reaches it on the host (another drive letter, a link on the way): a
  /// line shown done under such a path is done, and one begun under it
  /// stands for a line the record shows nothing of under its own path.
  LineState stateOf(std::uint16_t board, const ShortString& path, DosFiles& files) const;
  /// The JAM base paths other than `path` (as the record compares them)
  /// that the record shows a board's line done into; with `files`, only
  /// those that reach another base on the host.
  std::vector<ShortString> doneElsewhere(std::uint16_t board, const ShortString& path,
                                         DosFiles* files = nullptr) const;
  /// The numbers that the lines of boards other than `board` that the
  /// record shows done into the base at `path` gave their messages.
  std::vector<NumberRange> numbersDoneInto(const ShortString& path, std::uint16_t board,
                                           DosFiles& files) const;

  /// Writes an entry and flushes it (creating the record when needed);
  /// false, with `error`, when that fails.
  bool begun(std::uint16_t board, const ShortString& path, const BegunLine& line,
             std::string& error);
  bool written(std::uint16_t board, const ShortString& path, std::string& error);
  bool putBack(std::uint16_t board, const ShortString& path, std::string& error);
  bool done(std::uint16_t board, const ShortString& path, std::uint32_t count, std::string& error);

  /// The record's host path (whether or not it exists).
  std::string hostPath() const;
  /// The record's identity, while the run holds it open.
  std::optional<FileIdentity> identity() const;

 private:
  /// The states of a board's lines into other paths than `path`.
  std::vector<std::pair<ShortString, LineState>> otherPaths(std::uint16_t board,
                                                            const ShortString& path) const;
  bool append(const std::string& entry, std::uint16_t board, const ShortString& path,
              const LineState& state, std::string& error);
  bool create(bool& madeMeanwhile, std::string& error);
  bool openExisting(bool forMoving, std::string& error);
  bool lockForTheRun(std::string& error);
  bool readWhole(std::string& content, std::string& error);

  HostFileSystem& host_;
  const HostEncoding& encoding_;
  std::string directory_;
  Clock clock_;
  std::string hostName_;
  DoneStates states_;
  /// The length of the record up to its last whole line.
  std::int64_t wholeLength_ = 0;
  /// The record opened for the run; with `writable_`, open for writing and
  /// locked.
  int fd_ = -1;
  bool writable_ = false;
  /// Why the record, read for a run that moves, could not be opened for
  /// writing (a negated errno).
  int writeRefusal_ = -EACCES;
};

}  // namespace tolvex
