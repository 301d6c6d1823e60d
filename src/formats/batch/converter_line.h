// The converter line of a batch file: `ZELCONV <board> <JAM base path>`.
//
// tolvex writes one per converted area, between "@ECHO OFF", REM comments
// and empty lines; tolvex-move reads them. Those three kinds of lines are
// skipped; every other line must be a converter line whose board is 1 to 200
// and whose path obeys the JAM base path rule, or the batch cannot be
// carried out. The text is code page 437; lines end with CR LF
// (or LF), and end-of-file bytes (0x1A) that end the file end the text, as
// DOS editors leave them. A line that holds an end-of-file byte or a NUL
// cannot be carried out: the line a command interpreter would run is not
// the one written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/short_string.h"

namespace tolvex {

/// One converter line.
struct MoveLine {
  /// Its line number in the batch file; 0 for a line given by hand.
  unsigned lineNumber = 0;
  std::uint16_t board = 0;
  /// The full DOS path of the JAM base, upper case, without extension.
  ShortString jamPath;
};

/// A line that cannot be carried out: its number, its text (code page 437)
/// and why.
struct BatchLineError {
  unsigned lineNumber = 0;
  std::string text;
  std::string reason;
};

/// The converter line of a board and its JAM base path, as tolvex writes it.
ShortString converterLine(std::uint16_t board, const ShortString& jamBasePath);

/// A Hudson board number, 1 to 200, written in decimal; false when the
/// text is none.
bool readBoard(std::string_view text, std::uint16_t& board);

/// The converter lines of a batch file's text, in file order; false, with
/// the first line that cannot be read, when there is one.
bool readBatchLines(std::string_view content, std::vector<MoveLine>& lines, BatchLineError& error);

/// A line of a batch file that calls the converter: its text as written and,
/// when it can be carried out, its board and JAM base path.
struct ConverterCall {
  std::string text;
  std::optional<MoveLine> line;
};

/// Every line of a batch file's text whose first word names the converter,
/// in file order; the lines that are skipped and any other command are left
/// out.
std::vector<ConverterCall> converterCallsOf(std::string_view content);

}  // namespace tolvex
