/*
 * Lays out lines for a stream, whole or broken to the terminal's width. LineWriter asks the width
 * once for a line; at 0 it joins the pieces, otherwise terminalRows feeds them in order to a
 * RowFiller, which keeps one open row and its width until finish. Every cut goes through
 * bytesOfFirst, so that in UTF-8 no sequence is split.
 */
#include "move/terminal_lines.h"

#include <algorithm>

namespace tolvex {

namespace {

constexpr char kEllipsis[] = "...";
constexpr std::size_t kEllipsisColumns = 3;
constexpr char kRowIndent[] = "  ";
constexpr std::size_t kRowIndentColumns = 2;

bool startsCharacter(char byte, bool utf8) {
  return !utf8 || (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// The number of bytes the first `columns` characters of a text take.
std::size_t bytesOfFirst(std::string_view text, std::size_t columns, bool utf8) {
  std::size_t at = 0;
  for (std::size_t taken = 0; at < text.size(); ++at) {
    // Stops at the start of the character after the last one wanted, so that one's continuation
    // bytes are still counted in.
    if (startsCharacter(text[at], utf8) && taken++ == columns) break;
  }
  return at;
}

std::string joined(const std::vector<std::string>& pieces) {
  std::string line;
  for (const std::string& piece : pieces) {
    if (!line.empty()) line += ' ';
    line += piece;
  }
  return line;
}

// Fills rows piece by piece. A row holds its indent and then text; the
// rows end before the last column.
class RowFiller {
 public:
  // 80 columns give a room of 79. The room is at least 1, and the indent is dropped at a room of 8
  // or less, so a new row can always take a character.
  RowFiller(unsigned columns, bool utf8)
      : room_(columns > 1 ? columns - 1 : 1),
        indent_(room_ > 4 * kRowIndentColumns ? kRowIndent : ""),
        utf8_(utf8) {}

  void place(const std::string& piece) {
    if (fits(piece)) return append(piece);
    // Measured against a fresh, indented row: a piece that fits there moves down whole.
    if (columnsOf(indent_, utf8_) + columnsOf(piece, utf8_) <= room_) {
      endRow();
      return append(piece);
    }
    // Wider than a row alone: its words fill this row and the next.
    const std::vector<std::string> words = wordsOf(piece);
    if (words.size() > 1) {
      for (const std::string& word : words) place(word);
      return;
    }
    cut(piece);
  }

  std::vector<std::string> finish() {
    if (hasText_) endRow();
    return std::move(rows_);
  }

 private:
  std::size_t separator() const { return hasText_ ? 1 : 0; }
  bool fits(const std::string& piece) const {
    return width_ + separator() + columnsOf(piece, utf8_) <= room_;
  }
  void append(const std::string& piece) {
    if (hasText_) row_ += ' ';
    row_ += piece;
    // The separator must be counted before hasText_ is set, or the first piece would be charged
    // for a space it does not have.
    width_ += separator() + columnsOf(piece, utf8_);
    hasText_ = true;
  }
  void endRow() {
    rows_.push_back(std::move(row_));
    row_ = indent_;
    width_ = columnsOf(indent_, utf8_);
    hasText_ = false;
  }
  // A word wider than a row alone, in row-wide parts.
  void cut(std::string_view word) {
    while (!word.empty()) {
      // After text, a part needs a space and at least one character; ending the row here keeps the
      // length below above 0, so the loop ends. With a room of 9, a word of 20 characters is cut
      // into 9, 7 and 4, the later rows losing 2 to the indent.
      if (hasText_ && width_ + 1 >= room_) endRow();
      const std::size_t length = bytesOfFirst(word, room_ - width_ - separator(), utf8_);
      append(std::string(word.substr(0, length)));
      word.remove_prefix(length);
      if (!word.empty()) endRow();
    }
  }

  std::size_t room_;
  std::string indent_;
  bool utf8_;
  std::vector<std::string> rows_;
  std::string row_;
  std::size_t width_ = 0;
  bool hasText_ = false;
};

}  // namespace

std::string keepingEnd(std::string_view text, std::size_t columns, bool utf8) {
  const std::size_t have = columnsOf(text, utf8);
  if (have <= columns) return std::string(text);
  // Ten characters cut to 8 keep their last 5 after the dots; at 3 columns or fewer the dots are
  // dropped, as they would leave no text.
  const std::size_t kept = columns > kEllipsisColumns ? columns - kEllipsisColumns : columns;
  const std::string_view end = text.substr(bytesOfFirst(text, have - kept, utf8));
  return (columns > kEllipsisColumns ? kEllipsis : "") + std::string(end);
}

std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(text.find(' ', start), text.size());
    words.emplace_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

std::vector<std::string> terminalRows(const std::vector<std::string>& pieces, unsigned columns,
                                      bool utf8) {
  RowFiller filler(columns, utf8);
  for (const std::string& piece : pieces) filler.place(piece);
  return filler.finish();
}

void LineWriter::write(const std::vector<std::string>& pieces) {
  const unsigned width = columns();
  if (width == 0) {
    stream_ << joined(pieces) << '\n';
    return;
  }
  const std::vector<std::string> rows = terminalRows(pieces, width, utf8_);
  // A line without pieces still gives an empty line, as it does when redirected.
  if (rows.empty()) stream_ << '\n';
  for (const std::string& row : rows) stream_ << row << '\n';
}

void LineWriter::writeText(std::string_view text) {
  while (true) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // Without a terminal the spacing stays as given; splitting into words drops leading and
    // repeated spaces.
    if (columns() == 0) {
      stream_ << line << '\n';
    } else {
      write(wordsOf(line));
    }
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

}  // namespace tolvex
