#include "driver/command_tail.h"

#include "console/text/code_page.h"

namespace tolvex {

namespace {

constexpr unsigned kPathLimit = 64;

// Converts one argument character by character, so that only the characters
// without a code become "?".
std::string toDosReplacingUnknown(const std::string& argument, const HostEncoding& encoding) {
  if (auto whole = encoding.toDos(argument)) return *whole;
  std::string result;
  std::size_t start = 0;
  while (start < argument.size()) {
    std::size_t length = 1;
    // A UTF-8 sequence is its lead byte and the continuation bytes after it.
    if (encoding.utf8()) {
      while (start + length < argument.size() &&
             (static_cast<unsigned char>(argument[start + length]) & 0xC0) == 0x80) {
        ++length;
      }
    }
    auto piece = encoding.toDos(argument.substr(start, length));
    result += piece ? *piece : std::string("?");
    start += length;
  }
  return result;
}

}  // namespace

ShortString commandTail(const std::vector<std::string>& arguments, const HostEncoding& encoding) {
  std::string tail;
  for (const std::string& argument : arguments) {
    if (!tail.empty()) tail += ' ';
    tail += toDosReplacingUnknown(argument, encoding);
    if (tail.size() > ShortString::kMaxLength) break;
  }
  return ShortString(tail);
}

// Trimming precedes the cut, so two leading blanks before a 64-character path cost none of its
// characters.
ShortString jamBasePathFromTail(const ShortString& tail) {
  return leftPart(upperCase(trimBoth(tail)), kPathLimit);
}

ShortString trimBoth(const ShortString& text) {
  return trimLeft(trimRight(text));
}

bool isBlank(const ShortString& text) {
  return trimBoth(text).empty();
}

}  // namespace tolvex
