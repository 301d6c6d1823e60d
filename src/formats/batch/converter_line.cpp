// The converter lines of a batch file, written and read.
#include "formats/batch/converter_line.h"

#include <charconv>
#include <string>

#include "formats/gecho/jam_path_rule.h"
#include "formats/hudson/hudson_layout.h"

namespace tolvex {

namespace {

constexpr char kEndOfFile = '\x1A';
constexpr std::string_view kConverter = "ZELCONV";

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The words are views into `line`, so they live only as long as the text behind it. Runs of spaces
// and tabs count as one separator: "ZELCONV  5 C:\A" gives three words, and a blank line gives
// none.
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && isBlank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !isBlank(line[at])) ++at;
    // Trailing blanks bring `at` to the end with no word begun; without this test they would add
    // an empty word and upset the word counts checked later.
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

// Only `word` is folded, so `upper` must already be in upper case or nothing matches it.
bool equalsFolded(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (upperCaseChar(static_cast<unsigned char>(word[i])) !=
        static_cast<unsigned char>(upper[i])) {
      return false;
    }
  }
  return true;
}

// "@ECHO OFF", "ECHO OFF", "REM ...", "@REM ...".
bool isSkipped(const std::vector<std::string_view>& words) {
  // This test comes first because the ones below read `words[0]`; it also means that a line which
  // is not skipped has at least one word, as readConverterLine needs.
  if (words.empty()) return true;
  if (equalsFolded(words[0], "REM") || equalsFolded(words[0], "@REM")) return true;
  // Exactly two words are required, so "ECHO ON" or "ECHO OFF NOW" is not skipped, and
  // readBatchLines then refuses it as no converter line.
  return words.size() == 2 && (equalsFolded(words[0], "@ECHO") || equalsFolded(words[0], "ECHO")) &&
         equalsFolded(words[1], "OFF");
}

}  // namespace

// The path is written as given. A blank inside it would become a fourth word, which
// readConverterLine refuses, so the path should already obey the JAM base path rule.
ShortString converterLine(std::uint16_t board, const ShortString& jamBasePath) {
  return ShortString(std::string(kConverter) + " " + std::to_string(board) + " " +
                     jamBasePath.str());
}

bool readBoard(std::string_view text, std::uint16_t& board) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12x" stops at the "x" and is refused, as are "-5" and "+5",
  // since from_chars takes no sign here and no plus. "007" is read as 7. `board` keeps its old
  // value on failure.
  if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
      value < hudson_layout::kFirstBoard || value > hudson_layout::kLastBoard) {
    return false;
  }
  board = static_cast<std::uint16_t>(value);
  return true;
}

namespace {

// `words` must not be empty. On failure `reason` is set, and `line` may already hold the board or
// the path, so callers drop it then.
bool readConverterLine(const std::vector<std::string_view>& words, MoveLine& line,
                       std::string& reason) {
  if (!equalsFolded(words[0], kConverter)) {
    reason = "it is no " + std::string(kConverter) + " line";
    return false;
  }
  if (words.size() != 3) {
    reason = "a " + std::string(kConverter) + " line names a board and a JAM base path";
    return false;
  }
  if (!readBoard(words[1], line.board)) {
    reason = "its board is not one of 1 to 200";
    return false;
  }
  line.jamPath = upperCase(ShortString(words[2]));
  // The length is tested on the word itself, because the ShortString made from it cannot hold more
  // than kMaxLength characters and so could not show the excess.
  if (words[2].size() > ShortString::kMaxLength || !isValidJamBasePath(line.jamPath)) {
    reason = "its JAM base path is no full DOS path of at most 50 characters ending in a base name";
    return false;
  }
  return true;
}

// Calls `each` with the number and the text of every line, without its
// line end, until it returns false; false then. End-of-file bytes that end
// the file, as DOS editors leave one (and older ones pad the last record
// with them), end the text quietly.
template <typename Each>
bool forEachLine(std::string_view content, Each each) {
  while (content.ends_with(kEndOfFile)) content.remove_suffix(1);
  unsigned lineNumber = 0;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    std::string_view text = content.substr(start, end - start);
    if (text.ends_with('\r')) text.remove_suffix(1);
    // For "A\r\nB" the first pass hands out "A" and moves to 3; the second finds no LF, hands out
    // "B" and moves to 5, past the size of 4, which ends the loop. A final LF adds no empty line.
    start = end + 1;
    ++lineNumber;
    if (!each(lineNumber, text)) return false;
  }
  return true;
}

// A command interpreter would end the batch at an end-of-file byte, or cut
// its line at a NUL: the line it carried out would not be the one written.
const char* whyNotAsWritten(std::string_view text) {
  // forEachLine has already removed the bytes that end the file, so one found here has something
  // after it, even if that is only a line end.
  if (text.find(kEndOfFile) != std::string_view::npos) {
    return "it holds an end-of-file byte (Ctrl-Z) before the end of the file";
  }
  if (text.find('\0') != std::string_view::npos) return "it holds a NUL byte";
  return nullptr;
}

}  // namespace

// `lines` is emptied first; on false it still holds the converter lines before the bad one.
// `error` is written only on failure.
bool readBatchLines(std::string_view content, std::vector<MoveLine>& lines, BatchLineError& error) {
  lines.clear();
  return forEachLine(content, [&](unsigned lineNumber, std::string_view text) {
    const std::vector<std::string_view> words = wordsOf(text);
    MoveLine line;
    line.lineNumber = lineNumber;
    const char* notAsWritten = whyNotAsWritten(text);
    if (notAsWritten != nullptr) error.reason = notAsWritten;
    // The byte check goes before the skipping, so even a REM line is refused when it holds a
    // Ctrl-Z or a NUL.
    if (notAsWritten == nullptr && isSkipped(words)) return true;
    if (notAsWritten != nullptr || !readConverterLine(words, line, error.reason)) {
      error.lineNumber = lineNumber;
      error.text = std::string(text);
      return false;
    }
    lines.push_back(line);
    return true;
  });
}

// Unlike readBatchLines this does not stop at a bad line: a converter call that cannot be carried
// out stays in the list with its text and an empty `line`.
std::vector<ConverterCall> converterCallsOf(std::string_view content) {
  std::vector<ConverterCall> calls;
  forEachLine(content, [&](unsigned lineNumber, std::string_view text) {
    const std::vector<std::string_view> words = wordsOf(text);
    if (words.empty() || !equalsFolded(words[0], kConverter)) return true;
    ConverterCall call{std::string(text), MoveLine{}};
    // `line` was given a MoveLine just above, so it can be filled in place; it is reset if reading
    // fails.
    call.line->lineNumber = lineNumber;
    std::string reason;
    if (whyNotAsWritten(text) != nullptr || !readConverterLine(words, *call.line, reason)) {
      call.line.reset();
    }
    calls.push_back(std::move(call));
    return true;
  });
  return calls;
}

}  // namespace tolvex
