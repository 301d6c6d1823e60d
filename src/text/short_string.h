// ShortString: the program's text value.
//
// A text of 0 to 255 single-byte characters in code page 437, without a NUL
// inside, held NUL-terminated in a fixed 256 bytes: no text operation needs
// dynamic memory. Positions are 1-based columns; 0 stands for no position.
// Operations return new values and never change their arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolvex {

class ShortString {
 public:
  static constexpr std::size_t kCapacity = 256;
  static constexpr std::size_t kMaxLength = kCapacity - 1;

  ShortString() { bytes_[0] = 0; }
  /// The text up to its first NUL, at most 255 characters of it.
  ShortString(const char* text);       // NOLINT: texts are written as literals
  ShortString(std::string_view text);  // NOLINT
  ShortString(const std::string& text) : ShortString(std::string_view(text)) {}  // NOLINT

  std::size_t length() const { return length_; }
  bool empty() const { return length_ == 0; }
  /// The character at a 1-based column (1 to length()).
  unsigned char at(std::size_t column) const { return bytes_[column - 1]; }
  const char* data() const { return reinterpret_cast<const char*>(bytes_); }
  std::string_view view() const { return {data(), length_}; }
  std::string str() const { return std::string(view()); }

  /// Byte-for-byte equality, for tests and containers; the program's own
  /// comparisons go through `TextServices::textEquals`.
  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.view() == b.view();
  }

 private:
  unsigned char bytes_[kCapacity];
  std::uint8_t length_ = 0;
};

/// The first n characters of s; n above 254 counts as 254.
ShortString leftPart(const ShortString& s, unsigned n);
/// The last n characters of s.
ShortString rightPart(const ShortString& s, unsigned n);
/// At most n characters of s from column start on; "" for start 0 or below,
/// start beyond the length, or n 0.
ShortString substring(const ShortString& s, int start, unsigned n);
/// Exactly n (1 to 255) characters: s centred between blanks, or cut to n.
ShortString centreText(const ShortString& s, unsigned n);
/// n blanks; n above 255 counts as 255.
ShortString spaces(unsigned n);
/// The one-character text of a code; code 0 gives "".
ShortString charText(unsigned char code);
/// s with count characters from column start replaced by r.
ShortString replacePart(const ShortString& s, unsigned start, unsigned count, const ShortString& r);
/// s without trailing blanks (0x20 only).
ShortString trimRight(const ShortString& s);
/// s without leading blanks and tabs.
ShortString trimLeft(const ShortString& s);
/// Every letter upper-cased by the code page 437 table.
ShortString upperCase(const ShortString& s);
/// The upper-case form of one code page 437 character.
unsigned char upperCaseChar(unsigned char c);
/// The number of characters.
unsigned textLength(const ShortString& s);
/// The column of the first (last) occurrence of needle in text; 0 when there
/// is none or either is empty.
unsigned findFirst(const ShortString& needle, const ShortString& text);
unsigned findLast(const ShortString& needle, const ShortString& text);
/// The decimal digits of v, "-" before a negative value.
ShortString numberToText(std::int32_t v);
/// The number at the start of s (blanks skipped, optional sign), modulo 2^32.
std::int32_t textToNumber(const ShortString& s);
/// The low 32 bits of a times b.
std::int32_t multiplyLong(std::int32_t a, std::int32_t b);
/// a AND b.
std::uint16_t bitAnd(std::uint16_t a, std::uint16_t b);

}  // namespace tolvex
