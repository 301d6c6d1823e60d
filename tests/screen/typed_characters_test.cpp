// CharacterDecoder: the characters of a UTF-8 locale in the bytes a terminal
// sends, bytes that are no text among them.
#include "screen/typed_characters.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <string>
#include <vector>

namespace tolvex {
namespace {

// The test's thread in the C.UTF-8 locale while it lives.
class Utf8Locale {
 public:
  Utf8Locale() : locale_(newlocale(LC_ALL_MASK, "C.UTF-8", nullptr)) {
    // uselocale() switches only the calling thread and returns the locale it had, which the
    // destructor needs.
    if (locale_ != nullptr) previous_ = uselocale(locale_);
  }
  ~Utf8Locale() {
    if (locale_ == nullptr) return;
    // The previous locale goes back first: a locale object must not be freed while the thread
    // still uses it.
    uselocale(previous_);
    freelocale(locale_);
  }
  // A copy would free the same locale object a second time.
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;
  bool ready() const { return locale_ != nullptr; }

 private:
  locale_t locale_;
  locale_t previous_ = nullptr;
};

// Feeds the bytes one at a time and keeps what comes out. The decoder is the caller's, so a
// character left unfinished by these bytes is still pending in it afterwards.
std::u32string charactersOf(CharacterDecoder& decoder, const std::string& bytes) {
  std::u32string characters;
  for (const char byte : bytes) {
    if (const auto character = decoder.add(static_cast<unsigned char>(byte))) {
      characters += *character;
    }
  }
  return characters;
}

struct BytesCase {
  const char* name;
  std::string bytes;
  std::u32string characters;
};

class CharacterDecoderTest : public testing::TestWithParam<BytesCase> {};

TEST_P(CharacterDecoderTest, Decodes) {
  Utf8Locale utf8;
  ASSERT_TRUE(utf8.ready());
  CharacterDecoder decoder;
  EXPECT_EQ(charactersOf(decoder, GetParam().bytes), GetParam().characters);
}

// The Nul case builds its strings by count, because one made from a literal would end at the zero
// byte and be empty. In the cut cases the unfinished bytes yield nothing, yet the byte that cuts
// them counts: E2 82 20 gives just the blank, and C3 C3 A9 drops the first C3 and gives U+00E9.
INSTANTIATE_TEST_SUITE_P(
    Utf8, CharacterDecoderTest,
    testing::Values(BytesCase{"Ascii", "a\r\x1b", U"a\r\x1b"},
                    BytesCase{"Nul", std::string(1, '\0'), std::u32string(1, U'\0')},
                    BytesCase{"TwoAndThreeBytes", "\xc3\xa9\xe2\x82\xac", U"\u00e9\u20ac"},
                    // A Latin-1 letter pasted: it begins a character that Esc, the
                    // paste's end mark, cannot go on with.
                    BytesCase{"Latin1LetterBeforeEsc", "voil\xe0\x1b[201~", U"voil\x1b[201~"},
                    BytesCase{"ByteThatBeginsNothing", "\xff\r", U"\r"},
                    BytesCase{"LoneContinuationByte", "\x80 ", U" "},
                    BytesCase{"CharacterCutByABlank", "\xe2\x82 ", U" "},
                    BytesCase{"CharacterCutByTheBeginningOfAnother", "\xc3\xc3\xa9", U"\u00e9"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(CharacterDecoder, ACharacterSplitAcrossReadsIsPutTogetherAndAResetDropsOneBegun) {
  Utf8Locale utf8;
  ASSERT_TRUE(utf8.ready());
  CharacterDecoder decoder;
  EXPECT_EQ(decoder.add(0xE2), std::nullopt);
  EXPECT_EQ(decoder.add(0x82), std::nullopt);
  EXPECT_EQ(decoder.add(0xAC), std::optional<char32_t>(U'\u20ac'));
  EXPECT_EQ(decoder.add(0xC3), std::nullopt);
  // C3 A9 together would make U+00E9, so the empty answer to A9 below shows that the reset forgot
  // the C3.
  decoder.reset();
  EXPECT_EQ(decoder.add(0xA9), std::nullopt) << "a continuation byte alone";
  EXPECT_EQ(decoder.add('b'), std::optional<char32_t>(U'b'));
}

}  // namespace
}  // namespace tolvex
