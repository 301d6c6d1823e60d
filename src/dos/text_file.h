// TextFile: a buffered text file for writing text lines.
//
// Characters collect in a 1024-byte buffer, which reaches the file in one
// write whenever it is full and at the close. Every open text file is known
// to `TextFiles`, so the common exit path can write them out and close them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dos/dos_files.h"
#include "text/short_string.h"

namespace tolvex {

class Failures;
class TextFiles;

/// Options of `textFileOpen`.
namespace text_file_option {
/// Every `textFileWriteLine` writes CR LF before its text.
inline constexpr unsigned kLineBreakBefore = 0x01;
/// A refused or short write-out is recorded (see `TextFile::writeError`)
/// instead of being raised, for callers that must clean up after it.
inline constexpr unsigned kReportWriteFailures = 0x02;
/// The close flushes the file to disk before it closes it; a refused flush
/// counts as a refused write-out.
inline constexpr unsigned kFlushAtClose = 0x04;
}  // namespace text_file_option

/// Modes of `textFileOpen`.
enum class TextFileMode { create };

/// The record of one text file. A record that `textFileOpen` never set up is
/// recognised by its validity marker.
struct TextFile {
  static constexpr std::size_t kBufferSize = 1024;
  TextFile() = default;
  /// A record that goes away while its file is open (an exception ending the
  /// run) writes out its buffer and closes the file quietly, so that the
  /// common exit path never meets a record that no longer exists.
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  FileHandle handle = 0;
  bool open = false;
  unsigned options = 0;
  std::unique_ptr<std::array<char, kBufferSize>> buffer;
  std::size_t fill = 0;
  std::uint32_t validity = 0;
  /// Under kReportWriteFailures: the DOS error of the first failed write-out
  /// (29 "Write fault." for a short one), else 0.
  int writeError = 0;
  /// The service that knows the record while its file is open.
  TextFiles* owner = nullptr;
};

class TextFiles {
 public:
  static constexpr std::size_t kMaxOpen = 100;

  TextFiles(DosFiles& files, Failures& failures) : files_(files), failures_(failures) {}
  /// Closes, quietly, what is still open.
  ~TextFiles();
  TextFiles(const TextFiles&) = delete;
  TextFiles& operator=(const TextFiles&) = delete;

  /// Opens a text file; true when ready, false when the system refuses the
  /// file or no memory is left for its buffer. Raises "Call back table
  /// full." when 100 text files are open already.
  bool textFileOpen(TextFile& file, const ShortString& name, TextFileMode mode, unsigned options);
  /// Adds the characters of s; no line break.
  void textFileWrite(TextFile& file, const ShortString& s);
  /// Under kLineBreakBefore CR LF, then s; otherwise s alone.
  void textFileWriteLine(TextFile& file, const ShortString& s);
  /// Writes out the buffer, closes the file and frees the buffer; closing a
  /// closed text file does nothing.
  void textFileClose(TextFile& file);
  /// Writes out and closes every text file still open (common exit path).
  void closeAll();

 private:
  friend struct TextFile;
  void writeOut(TextFile& file);
  /// A record that `textFileOpen` never set up is a failure.
  void requireValid(const TextFile& file);
  void release(TextFile& file);
  /// Writes out and closes without raising anything.
  void closeQuietly(TextFile& file);

  DosFiles& files_;
  Failures& failures_;
  std::vector<TextFile*> open_;
};

}  // namespace tolvex
