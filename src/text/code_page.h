// Code page 437 and the host's text encoding.
//
// DOS text (file contents, the screen, paths the program speaks) is code page
// 437; host text (arguments, environment, host file names, standard output
// and error, the terminal) is in the locale's encoding. Text is converted only
// where it crosses that boundary, by a `HostEncoding`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvex {

/// The Unicode glyph the PC screen shows for a code page 437 byte, control
/// bytes included (0x01 is a smiling face, 0xFB the check mark).
char32_t glyphOf(unsigned char code);

/// The code page 437 byte whose glyph or text character is c, if any. Both
/// the glyphs of 0x01-0x1F and 0x7F and the control characters themselves map
/// back to their byte.
std::optional<unsigned char> codeOfCharacter(char32_t c);

/// Appends the UTF-8 form of a Unicode character.
void appendUtf8(std::string& out, char32_t c);

/// A plain-ASCII stand-in for a glyph, for terminals without Unicode.
char asciiStandIn(unsigned char code);

/// The columns host text takes on a terminal: one per character, which in a
/// UTF-8 locale is one per UTF-8 sequence, in any other one per byte.
std::size_t columnsOf(std::string_view hostText, bool utf8);

/// Conversion between code page 437 and the host encoding: UTF-8 in a UTF-8
/// locale; in any other locale bytes pass unchanged.
class HostEncoding {
 public:
  explicit HostEncoding(bool utf8) : utf8_(utf8) {}
  /// The encoding of the current C locale (setlocale must have run).
  static HostEncoding fromLocale();

  bool utf8() const { return utf8_; }

  /// Code page 437 text as host text; control bytes stay control bytes.
  std::string toHost(std::string_view dosText) const;
  /// Code page 437 text for a person to read, as the program writes its own
  /// texts: control bytes stay control bytes; in UTF-8 the rest as toHost, in
  /// any other locale (whose characters beyond ASCII are not known here)
  /// each byte above 0x7F as its ASCII stand-in, as the screen shows it.
  std::string toHostReadable(std::string_view dosText) const;
  /// Code page 437 text from files or the host for a person to read, as the
  /// screen shows file text: every byte as its glyph, control bytes included,
  /// so that none acts on a terminal; in a locale other than UTF-8 each glyph
  /// as its ASCII stand-in.
  std::string glyphsToHost(std::string_view dosText) const;
  /// Host text as code page 437, or nothing when a character has no code
  /// page 437 code (or the UTF-8 is malformed).
  std::optional<std::string> toDos(std::string_view hostText) const;
  /// Host text as code page 437, every character without a code page 437
  /// code as "?", which no DOS name holds: a name that cannot be converted is
  /// refused as a name rather than silently read as another one.
  std::string toDosMarkingUnknown(std::string_view hostText) const;

 private:
  bool utf8_;
};

}  // namespace tolvex
