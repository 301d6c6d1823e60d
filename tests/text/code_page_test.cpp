#include "text/code_page.h"

#include <gtest/gtest.h>

#include <set>

namespace tolvex {
namespace {

TEST(GlyphTable, TrickyCodes) {
  const struct {
    unsigned char code;
    char32_t glyph;
  } cases[] = {
      {0x00, U'\u2007'},                                   // blank, yet not the blank of 0x20
      {0x07, U'\u2022'},                                   // BEL shows as a bullet
      {0x0D, U'\u266A'},                                   // CR as a note
      {0x1B, U'\u2190'},                                   // ESC as an arrow
      {0x20, U' '},      {0x41, U'A'}, {0x7F, U'\u2302'},  // the house
      {0xB3, U'\u2502'},                                   // single vertical line
      {0xC4, U'\u2500'},                                   // single horizontal line
      {0xC9, U'\u2554'},                                   // double top-left corner
      {0xE1, U'\u00DF'},                                   // sharp s
      {0xFB, U'\u221A'},                                   // the tag mark
      {0xFF, U'\u00A0'},                                   // no-break space
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glyphOf(c.code), c.glyph) << "code " << int(c.code);
  }
}

TEST(GlyphTable, EveryCodeComesBackFromItsGlyph) {
  std::set<char32_t> glyphs;
  for (unsigned code = 0; code < 256; ++code) {
    const char32_t glyph = glyphOf(static_cast<unsigned char>(code));
    glyphs.insert(glyph);
    EXPECT_GE(glyph, 0x20u) << "code " << code << " has a control character as glyph";
    EXPECT_EQ(codeOfCharacter(glyph), code) << "code " << code;
  }
  // 256 different glyphs mean that no two codes look alike to the reverse lookup; even the blanks
  // 0x00, 0x20 and 0xFF need glyphs of their own.
  EXPECT_EQ(glyphs.size(), 256u);
}

// Several characters may share a code: U+0007 and the bullet U+2022 both give 0x07.
TEST(GlyphTable, ControlCharactersMapToTheirByte) {
  for (char32_t c = 1; c < 0x20; ++c) EXPECT_EQ(codeOfCharacter(c), c);
  EXPECT_EQ(codeOfCharacter(0x7F), 0x7F);
}

// U+00C0 is the near miss here: the code page has the small a with grave (0x85) but not its
// capital.
TEST(GlyphTable, CharactersWithoutCode) {
  for (char32_t c : {U'\u20AC', U'\u0100', U'\u2603', U'\U0001F600', U'\u00C0'}) {
    EXPECT_FALSE(codeOfCharacter(c).has_value()) << std::hex << int(c);
  }
}

TEST(AsciiStandIn, ReadableForEveryCode) {
  const struct {
    unsigned char code;
    char standIn;
  } cases[] = {
      {0x00, ' '}, {0x1A, '>'}, {0x41, 'A'}, {0x7E, '~'}, {0x81, 'u'}, {0x8E, 'A'},
      {0xA5, 'N'}, {0xB3, '|'}, {0xBA, '|'}, {0xC4, '-'}, {0xCD, '-'}, {0xDA, '+'},
      {0xC5, '+'}, {0xDB, '#'}, {0xB0, '#'}, {0xFB, 'v'}, {0xFF, ' '},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(asciiStandIn(c.code), c.standIn) << "code " << int(c.code);
  }
  for (unsigned code = 0; code < 256; ++code) {
    const char standIn = asciiStandIn(static_cast<unsigned char>(code));
    EXPECT_TRUE(standIn >= 0x20 && standIn < 0x7F) << "code " << code;
  }
}

TEST(HostEncoding, Utf8ToHostShowsGlyphsButKeepsControlBytes) {
  const HostEncoding utf8(true);
  EXPECT_EQ(utf8.toHost("1.11 \xE1"), "1.11 \u00DF");
  EXPECT_EQ(utf8.toHost("\xFB\xDA\xC4\xBF"), "\u221A\u250C\u2500\u2510");
  EXPECT_EQ(utf8.toHost("a\r\nb\x07\x1B"), "a\r\nb\x07\x1B");
  // 0x7F counts as a control byte too: it stays one byte and does not become the house U+2302.
  EXPECT_EQ(utf8.toHost("\x7F"), "\x7F");
}

TEST(HostEncoding, Utf8ToDos) {
  const HostEncoding utf8(true);
  EXPECT_EQ(utf8.toDos("c:\\fido\\jam"), "c:\\fido\\jam");
  // The expected literal is split because a hex escape takes every hex digit that follows: "\xE1e"
  // would be read as one oversized escape.
  EXPECT_EQ(utf8.toDos("Gr\u00FC\u00DFe \u221A"),
            "Gr\x81\xE1"
            "e \xFB");
  EXPECT_EQ(utf8.toDos("\u263A\t"), "\x01\t");
  EXPECT_EQ(utf8.toDos(""), "");
}

TEST(HostEncoding, Utf8ToDosRefuses) {
  const HostEncoding utf8(true);
  const char* refused[] = {
      "price \u20AC",      // no code page 437 code
      "\xC3",              // cut off
      "\xC3(",             // bad continuation byte
      "\x80",              // continuation byte alone
      "\xC0\xAF",          // overlong
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\u2007",            // the glyph of 0x00: DOS text holds no NUL
  };
  // One bad character refuses the whole string; no partial text comes back. The overlong pair
  // would otherwise decode to a slash.
  for (const char* text : refused) EXPECT_FALSE(utf8.toDos(text).has_value()) << text;
}

TEST(HostEncoding, RoundTripOfAllPrintableCodes) {
  const HostEncoding utf8(true);
  std::string all;
  // Starts at 1 because the glyph of 0x00 is refused on the way back. Codes such as 0x1B make the
  // trip as raw bytes, 0xE1 and its like as UTF-8 glyphs.
  for (unsigned code = 1; code < 256; ++code) all += static_cast<char>(code);
  EXPECT_EQ(utf8.toDos(utf8.toHost(all)), all);
}

TEST(HostEncoding, OtherLocalesPassBytesUnchanged) {
  const HostEncoding plain(false);
  // 0xC3 followed by 0x28 is malformed UTF-8, which the UTF-8 encoding refuses; here it must pass
  // unexamined.
  const std::string bytes = "\xE1\xFB\xC3\x28\x07";
  EXPECT_EQ(plain.toHost(bytes), bytes);
  EXPECT_EQ(plain.toDos(bytes), bytes);
}

}  // namespace
}  // namespace tolvex
