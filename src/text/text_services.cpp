// The text operations that depend on the run's state.
#include "text/text_services.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "text/failure.h"

namespace tolvex {

namespace {

// concatenate keeps one character less than a ShortString holds.
constexpr std::size_t kCutLength = ShortString::kMaxLength - 1;

// An empty text has no character to find and counts as blank too, which is what makes texts of
// equal length equal in textEquals.
bool onlyBlanks(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

ShortString TextServices::concatenate(const ShortString& left, const ShortString& right) {
  if (left.length() + right.length() > kCutLength) {
    failures_.raise(failure::kCharacterSizeOutOfBounds);
  }
  return ShortString(left.str() + right.str());
}

bool TextServices::textEquals(const ShortString& left, const ShortString& right) const {
  std::string_view a = left.view();
  std::string_view b = right.view();
  // An empty right text matches any left text here, and a right text longer than left matches
  // none.
  if (!exactComparison_) return a.substr(0, b.size()) == b;
  std::size_t common = std::min(a.size(), b.size());
  if (a.substr(0, common) != b.substr(0, common)) return false;
  if (b.size() <= a.size()) return onlyBlanks(a.substr(common));
  // Right is the longer text here, so an empty left text is unequal even to blanks, while blanks
  // on the left do equal an empty right text.
  if (a.empty()) return false;
  return onlyBlanks(b.substr(common));
}

}  // namespace tolvex
