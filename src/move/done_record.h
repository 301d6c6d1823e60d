// The record of what is done: TOLVMOVE.LOG beside the batch file.
//
// A text file in code page 437, one entry a line, each line written whole
// in one call and flushed before the move goes on:
//
//   BEGUN <board> <path> <count> <.JHR> <.JDT> <.JDX> <ModCounter> <first>
//       before anything of the line is written: how many messages it moves,
//       the lengths of the base's files, its ModCounter and the number the
//       first message gets;
//   WRITTEN <board> <path>
//       the texts and headers are on disk; the index comes next;
//   DONE <board> <path> <count>
//       the line is done.
//
// The last entry of a board and path tells the state of its line. Lines
// beginning with ";" are comments; a last line without its line break is
// the remnant of an entry that was being written when the run ended: it
// does not count and is cut before the next entry. Paths are compared as
// the DOS view compares names. Deleting every line that names a board and
// path moves that line again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/text/short_string.h"

namespace tolvex {

class HostEncoding;
class HostFileSystem;

/// The lengths and counters a line began from.
struct BegunLine {
  std::uint32_t count = 0;
  std::int64_t headerLength = 0;
  std::int64_t textLength = 0;
  std::int64_t indexLength = 0;
  std::uint32_t modCounter = 0;
  std::uint32_t firstNumber = 0;
};

/// Where a line stands.
struct LineState {
  enum class Stage { none, begun, written, done };
  Stage stage = Stage::none;
  BegunLine begun;
  /// The messages moved, when done.
  std::uint32_t moved = 0;
};

class DoneRecord {
 public:
  static constexpr char kFileName[] = "TOLVMOVE.LOG";

  /// The record in a host directory; nothing is read or written yet.
  DoneRecord(HostFileSystem& host, const HostEncoding& encoding, std::string hostDirectory);
  ~DoneRecord();
  DoneRecord(const DoneRecord&) = delete;
  DoneRecord& operator=(const DoneRecord&) = delete;

  /// Reads the record when there is one; false, with `error`, when it
  /// cannot be read or holds a line that is no entry.
  bool load(std::string& error);

  /// The state of a board's line into a JAM base path.
  LineState stateOf(std::uint16_t board, const ShortString& path) const;

  /// Writes an entry and flushes it (creating the record when needed);
  /// false, with `error`, when that fails.
  bool begun(std::uint16_t board, const ShortString& path, const BegunLine& line,
             std::string& error);
  bool written(std::uint16_t board, const ShortString& path, std::string& error);
  bool done(std::uint16_t board, const ShortString& path, std::uint32_t count, std::string& error);

  /// The record's host path (whether or not it exists).
  std::string hostPath() const;

 private:
  bool append(const std::string& entry, std::uint16_t board, const ShortString& path,
              const LineState& state, std::string& error);
  bool openForAppending(std::string& error);

  HostFileSystem& host_;
  const HostEncoding& encoding_;
  std::string directory_;
  std::string hostName_;
  std::map<std::string, LineState> states_;
  /// The length of the record up to its last whole line.
  std::int64_t wholeLength_ = 0;
  bool exists_ = false;
  int fd_ = -1;
};

}  // namespace tolvex
