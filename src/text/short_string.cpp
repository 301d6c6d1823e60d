// The text operations on ShortString values.
//
// Every operation builds its result in a fresh ShortString through `Builder`,
// which silently stops at the 255-character capacity; the operations that have
// a lower limit of their own (leftPart) apply it before building.
#include "text/short_string.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tolvex {

namespace {

constexpr char kBlank = ' ';
constexpr std::string_view kBlankOrTab = " \t";
// leftPart keeps one character less than a ShortString holds.
constexpr std::size_t kCutLength = ShortString::kMaxLength - 1;

// Appends pieces of text up to the capacity of a ShortString.
class Builder {
 public:
  // length_ stays at or below 255, so the subtraction cannot wrap. With 250 characters held, a
  // piece of 10 gives room 5: its first 5 characters are copied and the rest is dropped.
  Builder& add(std::string_view text) {
    std::size_t room = ShortString::kMaxLength - length_;
    std::size_t count = std::min(room, text.size());
    std::memcpy(bytes_.data() + length_, text.data(), count);
    length_ += count;
    return *this;
  }
  Builder& addRepeated(char c, std::size_t count) {
    count = std::min(count, ShortString::kMaxLength - length_);
    std::memset(bytes_.data() + length_, c, count);
    length_ += count;
    return *this;
  }
  ShortString result() const { return ShortString(std::string_view(bytes_.data(), length_)); }

 private:
  // There is no byte for a terminator here: length_ alone marks the end, and the ShortString
  // constructor adds the NUL.
  std::array<char, ShortString::kMaxLength> bytes_{};
  std::size_t length_ = 0;
};

// The code page 437 upper-case table, indexed by byte value.
constexpr std::array<unsigned char, 256> makeUpperCaseTable() {
  // Every byte starts as its own upper case, so digits, box pieces and anything else not
  // overwritten below pass through unchanged.
  std::array<unsigned char, 256> table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  for (unsigned c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 'a' + 'A');
  // Each pair is a lower-case byte and its upper case. Accented letters whose capital the code
  // page lacks lose the accent: 0x83 becomes 0x41, a plain A.
  constexpr unsigned char kPairs[][2] = {
      {0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A}, {0x87, 0x80}, {0x82, 0x90},
      {0x86, 0x8F}, {0x91, 0x92}, {0xA4, 0xA5}, {0x83, 0x41}, {0x85, 0x41},
      {0xA0, 0x41}, {0x88, 0x45}, {0x89, 0x45}, {0x8A, 0x45}, {0x8B, 0x49},
      {0x8C, 0x49}, {0x8D, 0x49}, {0xA1, 0x49}, {0x93, 0x4F}, {0x95, 0x4F},
      {0xA2, 0x4F}, {0x96, 0x55}, {0x97, 0x55}, {0xA3, 0x55}, {0x98, 0x59},
  };
  for (const auto& pair : kPairs) table[pair[0]] = pair[1];
  return table;
}

constexpr std::array<unsigned char, 256> kUpperCase = makeUpperCaseTable();

}  // namespace

// strnlen reads at most 255 bytes, so a longer text is cut without being scanned to its end. The
// pointer must not be null.
ShortString::ShortString(const char* text)
    : ShortString(std::string_view(text, strnlen(text, kMaxLength))) {}

ShortString::ShortString(std::string_view text) {
  // A NUL ends the text, as it ends the stored form.
  std::size_t count = std::min({text.size(), kMaxLength, text.find('\0')});
  // When the text holds no NUL, find returns npos, the largest size_t, and the other two limits
  // decide. Bytes after the terminator stay unset, so comparisons must go through view().
  std::memcpy(bytes_, text.data(), count);
  bytes_[count] = 0;
  length_ = static_cast<std::uint8_t>(count);
}

ShortString leftPart(const ShortString& s, unsigned n) {
  std::size_t count = std::min<std::size_t>({n, kCutLength, s.length()});
  return ShortString(s.view().substr(0, count));
}

ShortString rightPart(const ShortString& s, unsigned n) {
  std::size_t count = std::min<std::size_t>(n, s.length());
  // The clamp on count keeps this start from wrapping below zero; n beyond the length gives the
  // whole text.
  return ShortString(s.view().substr(s.length() - count));
}

ShortString substring(const ShortString& s, int start, unsigned n) {
  // The sign is tested before the cast, since a negative start would turn into a huge column. A
  // count running past the end is cut by substr: "ABCDE" from column 4 with n 10 gives "DE".
  if (start <= 0 || static_cast<std::size_t>(start) > s.length() || n == 0) return {};
  return ShortString(s.view().substr(static_cast<std::size_t>(start) - 1, n));
}

ShortString centreText(const ShortString& s, unsigned n) {
  std::size_t width = std::min<std::size_t>(n, ShortString::kMaxLength);
  if (s.length() >= width) return ShortString(s.view().substr(0, width));
  // An odd blank goes to the right: 3 characters in width 10 get 3 blanks before and 4 after.
  std::size_t before = (width - s.length()) / 2;
  std::size_t after = width - s.length() - before;
  return Builder().addRepeated(kBlank, before).add(s.view()).addRepeated(kBlank, after).result();
}

ShortString spaces(unsigned n) {
  return Builder().addRepeated(kBlank, n).result();
}

ShortString charText(unsigned char code) {
  if (code == 0) return {};
  char c = static_cast<char>(code);
  return ShortString(std::string_view(&c, 1));
}

ShortString replacePart(const ShortString& s, unsigned start, unsigned count,
                        const ShortString& r) {
  // Start 0 counts as column 1. For "ABCDEF", start 3, count 2 and r "xyz", kept is 2 and resume
  // is 4, giving "ABxyzEF".
  std::size_t kept = start == 0 ? 0 : start - 1;
  // A start further than one column past the end leaves no gap: r is joined directly to s without
  // padding.
  if (s.length() < kept) return Builder().add(s.view()).add(r.view()).result();
  std::size_t resume = std::min<std::size_t>(kept + count, s.length());
  return Builder()
      .add(s.view().substr(0, kept))
      .add(r.view())
      .add(s.view().substr(resume))
      .result();
}

ShortString trimRight(const ShortString& s) {
  std::size_t end = s.view().find_last_not_of(kBlank);
  return end == std::string_view::npos ? ShortString() : ShortString(s.view().substr(0, end + 1));
}

ShortString trimLeft(const ShortString& s) {
  std::size_t begin = s.view().find_first_not_of(kBlankOrTab);
  // The npos test is needed here, because substr throws when its start lies beyond the text.
  return begin == std::string_view::npos ? ShortString() : ShortString(s.view().substr(begin));
}

unsigned char upperCaseChar(unsigned char c) {
  return kUpperCase[c];
}

ShortString upperCase(const ShortString& s) {
  std::string text = s.str();
  for (char& c : text) c = static_cast<char>(upperCaseChar(static_cast<unsigned char>(c)));
  // The table maps only 0 to 0, so no NUL arises and the length is kept.
  return ShortString(text);
}

unsigned textLength(const ShortString& s) {
  return static_cast<unsigned>(s.length());
}

unsigned findFirst(const ShortString& needle, const ShortString& text) {
  // Without this test an empty needle would be found at column 1.
  if (needle.empty() || text.empty()) return 0;
  std::size_t at = text.view().find(needle.view());
  return at == std::string_view::npos ? 0 : static_cast<unsigned>(at + 1);
}

unsigned findLast(const ShortString& needle, const ShortString& text) {
  if (needle.empty() || text.empty()) return 0;
  // Finds the last start, overlaps included: "AA" in "AAA" gives column 2.
  std::size_t at = text.view().rfind(needle.view());
  return at == std::string_view::npos ? 0 : static_cast<unsigned>(at + 1);
}

ShortString numberToText(std::int32_t v) {
  // Work on the magnitude as unsigned, so that the most negative value has one.
  std::uint32_t magnitude =
      v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
  // The longest result, "-2147483648", takes 11 bytes.
  char digits[12];
  std::size_t at = sizeof digits;
  // Digits are filled in from the end of the buffer backwards; the loop runs at least once, so 0
  // gives "0".
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (v < 0) digits[--at] = '-';
  return ShortString(std::string_view(digits + at, sizeof digits - at));
}

std::int32_t textToNumber(const ShortString& s) {
  std::string_view text = s.view();
  std::size_t at = 0;
  while (at < text.size() && text[at] == kBlank) ++at;
  bool negative = false;
  // Only one sign is taken: in "+-5" the minus then stops the digit loop and the result is 0.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  std::uint32_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // Unsigned arithmetic wraps where signed overflow would be undefined: "4294967295" comes out
    // as -1.
    value = value * 10u + static_cast<std::uint32_t>(text[at] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

std::int32_t multiplyLong(std::int32_t a, std::int32_t b) {
  // Multiplying as unsigned keeps overflow defined: 65536 times 65536 gives 0.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

std::uint16_t bitAnd(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::uint16_t>(a & b);
}

}  // namespace tolvex
