// Code page 437: the glyph of every byte as the PC screen shows it, a plain
// ASCII stand-in for each, and the conversion to and from the host's UTF-8.
//
// The glyph table is the single source for all three: the reverse lookup is
// built from it, so a byte always maps back from its own glyph.
#include "text/code_page.h"

#include <langinfo.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace tolvex {
namespace {

// 0x00 shows as a figure space and 0xFF as a no-break space: both look blank,
// yet every byte keeps a glyph of its own.
// clang-format off
constexpr std::array<char32_t, 256> kGlyphs = {
    // 0x00-0x1F: the PC's pictures for the control bytes.
    U'\u2007', U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    // 0x20-0x7E: ASCII; 0x7F: the house.
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'',
    U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7',
    U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G',
    U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W',
    U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g',
    U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w',
    U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',
    // 0x80-0xAF: accented letters, currency, punctuation.
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0-0xDF: shades, box drawing, blocks.
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0-0xFF: Greek letters and mathematics.
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
// clang-format on

// Readable ASCII for every byte; box pieces become + - |, shades and blocks #.
constexpr char kStandIns[257] =
    " oo*****#o#mfdd*"   // 0x00
    "><|!PS-|^v><L-^v"   // 0x10
    " !\"#$%&'()*+,-./"  // 0x20
    "0123456789:;<=>?"   // 0x30
    "@ABCDEFGHIJKLMNO"   // 0x40
    "PQRSTUVWXYZ[\\]^_"  // 0x50
    "`abcdefghijklmno"   // 0x60
    "pqrstuvwxyz{|}~^"   // 0x70
    "CueaaaaceeeiiiAA"   // 0x80
    "EaAooouuyOUcLYPf"   // 0x90
    "aiounNao?--%%!<>"   // 0xA0
    "###|++++++|+++++"   // 0xB0
    "++++-++++++++-++"   // 0xC0
    "+++++++++++#####"   // 0xD0
    "aBGpSsutFTOd8fen"   // 0xE0
    "=+><||/~o..vn2# ";  // 0xF0

static_assert(sizeof(kStandIns) == 257, "one stand-in per byte");

using GlyphIndex = std::array<std::pair<char32_t, unsigned char>, 256>;

GlyphIndex sortedGlyphs() {
  GlyphIndex index{};
  for (unsigned code = 0; code < 256; ++code) {
    index[code] = {kGlyphs[code], static_cast<unsigned char>(code)};
  }
  std::sort(index.begin(), index.end());
  return index;
}

bool isControl(char32_t c) {
  return c < 0x20 || c == 0x7F;
}

// Decodes one UTF-8 character at text[pos], advancing pos; nothing when the
// bytes are not well-formed UTF-8 (overlong forms and surrogates included).
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  int followers = 0;
  char32_t c = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    followers = 1, c = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    followers = 2, c = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    followers = 3, c = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (pos + followers >= text.size()) return std::nullopt;
  for (int i = 1; i <= followers; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  pos += followers + 1;
  return c;
}

}  // namespace

char32_t glyphOf(unsigned char code) {
  return kGlyphs[code];
}

std::optional<unsigned char> codeOfCharacter(char32_t c) {
  if (isControl(c)) return static_cast<unsigned char>(c);
  static const GlyphIndex index = sortedGlyphs();
  const auto found = std::lower_bound(index.begin(), index.end(), std::pair{c, std::uint8_t{0}});
  if (found == index.end() || found->first != c) return std::nullopt;
  return found->second;
}

char asciiStandIn(unsigned char code) {
  return kStandIns[code];
}

std::size_t columnsOf(std::string_view hostText, bool utf8) {
  if (!utf8) return hostText.size();
  return static_cast<std::size_t>(std::count_if(hostText.begin(), hostText.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

HostEncoding HostEncoding::fromLocale() {
  return HostEncoding(std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
}

std::string HostEncoding::toHost(std::string_view dosText) const {
  if (!utf8_) return std::string(dosText);
  std::string host;
  host.reserve(dosText.size());
  for (const char byte : dosText) {
    const auto code = static_cast<unsigned char>(byte);
    appendUtf8(host, isControl(code) ? char32_t{code} : glyphOf(code));
  }
  return host;
}

std::string HostEncoding::toHostReadable(std::string_view dosText) const {
  if (utf8_) return toHost(dosText);
  std::string host(dosText);
  for (char& byte : host) {
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 0x80) byte = asciiStandIn(code);
  }
  return host;
}

std::string HostEncoding::glyphsToHost(std::string_view dosText) const {
  std::string host;
  host.reserve(dosText.size());
  for (const char byte : dosText) {
    const auto code = static_cast<unsigned char>(byte);
    if (utf8_) {
      appendUtf8(host, glyphOf(code));
    } else {
      host += asciiStandIn(code);
    }
  }
  return host;
}

std::optional<std::string> HostEncoding::toDos(std::string_view hostText) const {
  if (!utf8_) return std::string(hostText);
  std::string dos;
  dos.reserve(hostText.size());
  std::size_t pos = 0;
  while (pos < hostText.size()) {
    const std::optional<char32_t> c = decodeUtf8(hostText, pos);
    if (!c) return std::nullopt;
    const std::optional<unsigned char> code = codeOfCharacter(*c);
    // DOS text holds no NUL, so the blank glyph of 0x00 has no code here.
    if (!code || (*code == 0 && *c != 0)) return std::nullopt;
    dos += static_cast<char>(*code);
  }
  return dos;
}

std::string HostEncoding::toDosMarkingUnknown(std::string_view hostText) const {
  if (auto whole = toDos(hostText)) return *whole;
  // Converted piece by piece, so that only the characters without a code
  // become "?".
  std::string result;
  std::size_t start = 0;
  while (start < hostText.size()) {
    std::size_t length = 1;
    // A UTF-8 sequence is its lead byte and the continuation bytes after it.
    if (utf8_) {
      while (start + length < hostText.size() &&
             (static_cast<unsigned char>(hostText[start + length]) & 0xC0) == 0x80) {
        ++length;
      }
    }
    const std::optional<std::string> piece = toDos(hostText.substr(start, length));
    result += piece ? *piece : std::string("?");
    start += length;
  }
  return result;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace tolvex
