/*
 * Joins the arguments into one DOS text, from which the JAM base path is then taken.
 */
#include "convert/command_tail.h"

#include "text/code_page.h"

namespace tolvex {

namespace {

constexpr unsigned kPathLimit = 64;

}  // namespace

ShortString commandTail(const std::vector<std::string>& arguments, const HostEncoding& encoding) {
  std::string tail;
  for (const std::string& argument : arguments) {
    if (!tail.empty()) tail += ' ';
    tail += encoding.toDosMarkingUnknown(argument);
    // Further arguments could only add characters beyond the maximum length.
    if (tail.size() > ShortString::kMaxLength) break;
  }
  return ShortString(tail);
}

ShortString jamBasePathFromTail(const ShortString& tail) {
  // Trimming comes before the cut, so leading blanks use up none of the 64 characters.
  return leftPart(upperCase(trimBoth(tail)), kPathLimit);
}

ShortString trimBoth(const ShortString& text) {
  return trimLeft(trimRight(text));
}

bool isBlank(const ShortString& text) {
  return trimBoth(text).empty();
}

}  // namespace tolvex
