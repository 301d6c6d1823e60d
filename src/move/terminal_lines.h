// Lines of host text for a stream that may go to a terminal.
//
// Redirected output keeps one whole line per line written, for logs and
// grep. On a terminal, whose width is asked anew for every line so that it
// follows a resize, a line is broken into rows that end before the
// terminal's last column: a row that filled it would leave the cursor
// waiting at the margin, where terminals differ. A line is made of pieces
// (a count with its word, a path) that are broken only between them; the
// rows after the first are indented. Widths are counted in characters of
// the host text, one per UTF-8 sequence in a UTF-8 locale, one per byte in
// any other.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "text/code_page.h"

namespace tolvex {

/// The columns of the terminal a stream goes to, asked each time it is
/// needed; 0 when the stream goes to no terminal.
using TerminalColumns = std::function<unsigned()>;

/// Host text cut to at most `columns` characters keeping its end, "..."
/// standing for what is left out before it: a path keeps its base name.
std::string keepingEnd(std::string_view text, std::size_t columns, bool utf8);

/// A line of pieces as the rows of a terminal `columns` wide: the pieces
/// joined by spaces, a row broken between two pieces where the next would
/// reach the last column, the rows after the first indented by two; a piece
/// wider than a row alone is broken at its own spaces, and a word wider than
/// that is cut.
std::vector<std::string> terminalRows(const std::vector<std::string>& pieces, unsigned columns,
                                      bool utf8);

/// The pieces of a text that may be broken at any of its spaces.
std::vector<std::string> wordsOf(std::string_view text);

/// Writes lines to a stream: each whole when it goes to no terminal, as
/// terminal rows when it goes to one.
class LineWriter {
 public:
  LineWriter(std::ostream& stream, TerminalColumns columns, bool utf8)
      : stream_(stream), columns_(std::move(columns)), utf8_(utf8) {}

  /// Writes one line of pieces.
  void write(const std::vector<std::string>& pieces);
  /// Writes text that may hold several lines, each broken at its spaces.
  void writeText(std::string_view text);

  /// The terminal's columns now; 0 when the stream goes to no terminal.
  unsigned columns() const { return columns_ ? columns_() : 0; }
  bool utf8() const { return utf8_; }
  std::ostream& stream() { return stream_; }

 private:
  std::ostream& stream_;
  TerminalColumns columns_;
  bool utf8_;
};

}  // namespace tolvex
