// KeyDecoder: every way from what curses delivered to the PC's key codes.
#include "screen/key_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// After the standard and test headers: curses defines macros of common names.
#include <curses.h>

namespace tolvex {
namespace {

// The flag tells a character from a curses key code, as their numbers overlap: KEY_UP is 0x103,
// which is also a Unicode letter.
TerminalInput ch(int c) {
  return TerminalInput{c, false};
}
TerminalInput code(int cursesCode) {
  return TerminalInput{cursesCode, true};
}
constexpr int kEsc = 0x1B;

// Values as they arrive, where nothing stands for a pause: the wait the
// decoder asks for there runs out. It notes every wait that is not zero.
struct ArrivingValues {
  // Nothing is returned both for a pause in the list and at its end, and no real time passes. At
  // the end the position stays put, so values appended later are still delivered, which the reset
  // test relies on.
  std::optional<TerminalInput> operator()(std::chrono::milliseconds patience) {
    if (patience.count() != 0) waits.push_back(patience);
    if (next == values.size()) return std::nullopt;
    return values[next++];
  }
  bool usedUp() const { return next == values.size(); }

  std::vector<std::optional<TerminalInput>> values;
  std::size_t next = 0;
  std::vector<std::chrono::milliseconds> waits;
};

// Every key the decoder makes of the values, until they are used up.
std::vector<KeyPress> pressesOf(ArrivingValues& arriving) {
  // The decoder is given a reference because the position and the waits are read from this same
  // object afterwards. With a copy, usedUp would stay false and the loop below would not end.
  KeyDecoder decoder(std::ref(arriving));
  std::vector<KeyPress> presses;
  for (;;) {
    // No key is not the end: a pause or a dropped sequence gives none either while more values
    // wait. Only an empty answer with all values used up ends the loop.
    if (const std::optional<KeyPress> press = decoder.next()) {
      presses.push_back(*press);
    } else if (arriving.usedUp()) {
      return presses;
    }
  }
}

std::vector<KeyPress> pressesOf(const std::vector<TerminalInput>& inputs) {
  ArrivingValues arriving;
  arriving.values.assign(inputs.begin(), inputs.end());
  return pressesOf(arriving);
}

// The codes of keys typed, not pasted.
std::vector<KeyCode> keysOf(const std::vector<TerminalInput>& inputs) {
  std::vector<KeyCode> keys;
  for (const KeyPress& press : pressesOf(inputs)) {
    // This reports a wrongly pasted key but still collects its code, so the comparison of the
    // lists runs as well.
    EXPECT_FALSE(press.pasted) << press.code;
    keys.push_back(press.code);
  }
  return keys;
}

struct DecoderCase {
  const char* name;
  std::vector<TerminalInput> inputs;
  std::vector<KeyCode> keys;
};

// GoogleTest makes this part of the test's name, so each case name must be unique in its suite and
// hold only letters, digits and underscores.
std::string caseName(const testing::TestParamInfo<DecoderCase>& test) {
  return test.param.name;
}

class KeyDecoderTest : public testing::TestWithParam<DecoderCase> {};

TEST_P(KeyDecoderTest, Decodes) {
  EXPECT_EQ(keysOf(GetParam().inputs), GetParam().keys);
}

// Curses commonly numbers the shifted function keys on from 13 and those with Ctrl from 25, so
// KEY_F(13) is Shift+F1, 0x8054, and KEY_F(25) is Ctrl+F1, 0x805E. Where a value is no key on the
// PC, a plain character follows it to show that decoding goes on.
INSTANTIATE_TEST_SUITE_P(
    CursesKeyCodes, KeyDecoderTest,
    testing::Values(
        DecoderCase{"Arrows",
                    {code(KEY_UP), code(KEY_DOWN), code(KEY_LEFT), code(KEY_RIGHT)},
                    {key::kUp, key::kDown, key::kLeft, key::kRight}},
        DecoderCase{"EditingKeys",
                    {code(KEY_HOME), code(KEY_END), code(KEY_PPAGE), code(KEY_NPAGE), code(KEY_IC),
                     code(KEY_DC), code(KEY_BACKSPACE), code(KEY_ENTER)},
                    {key::kHome, key::kEnd, key::kPgUp, key::kPgDn, key::kIns, key::kDel,
                     key::kBackspace, key::kEnter}},
        DecoderCase{"OtherNamesOfHomeAndEnd",
                    {code(KEY_FIND), code(KEY_SELECT), code(KEY_LL)},
                    {key::kHome, key::kEnd, key::kEnd}},
        DecoderCase{"KeypadCornersAndCentre",
                    {code(KEY_A1), code(KEY_A3), code(KEY_C1), code(KEY_C3), code(KEY_B2)},
                    {key::kHome, key::kPgUp, key::kEnd, key::kPgDn, 0x804C}},
        DecoderCase{"ShiftTab", {code(KEY_BTAB)}, {0x800F}},
        DecoderCase{"FunctionKeys",
                    {code(KEY_F(1)), code(KEY_F(10)), code(KEY_F(11)), code(KEY_F(12))},
                    {key::kF1, key::kF10, key::kF11, key::kF12}},
        DecoderCase{"ShiftedFunctionKeys",
                    {code(KEY_F(13)), code(KEY_F(22)), code(KEY_F(23)), code(KEY_F(24))},
                    {0x8054, 0x805D, 0x8087, 0x8088}},
        DecoderCase{"ControlFunctionKeys",
                    {code(KEY_F(25)), code(KEY_F(34)), code(KEY_F(35)), code(KEY_F(36))},
                    {0x805E, 0x8067, 0x8089, 0x808A}},
        DecoderCase{"KeysThePcHasNot", {code(KEY_F(37)), code(KEY_MOUSE), ch('z')}, {0x7A}}),
    caseName);

// Characters arrive as Unicode and leave as code page 437: 0xE9 becomes 0x82. Some signs there
// share their number with a control code: the note 0x266A is 0x0D, so a plain table lookup would
// turn it into Enter. They must give no key.
INSTANTIATE_TEST_SUITE_P(
    Characters, KeyDecoderTest,
    testing::Values(
        DecoderCase{"CtrlSpaceIsNul", {ch(0)}, {0x8003}},
        DecoderCase{"BothBackspaces", {ch(0x08), ch(0x7F)}, {key::kBackspace, key::kBackspace}},
        DecoderCase{"BothLineEndsAreEnter", {ch('\r'), ch('\n')}, {key::kEnter, key::kEnter}},
        DecoderCase{"Tab", {ch('\t')}, {key::kTab}},
        DecoderCase{"CtrlLetters", {ch(0x01), ch(0x1A)}, {0x01, 0x1A}},
        DecoderCase{"CharactersAsCodePage437", {ch('a'), ch(0xE9), ch(0xDF)}, {0x61, 0x82, 0xE1}},
        DecoderCase{"PictureCharactersOfControlCodesAreNoKey",
                    {ch(0x266A), ch(0x2190), ch(0x263A), ch('b')},
                    {0x62}},
        DecoderCase{"CharactersWithoutACodeAreNoKey", {ch(0x20AC), ch('c')}, {0x63}}),
    caseName);

// An Esc may be the key itself, the start of Alt with a letter, or the start of a sequence, and
// what follows at once decides. A sequence that is unknown or modified is dropped to its last
// byte, so none of it shows up as typed text. One that is cut off is dropped too, but the value
// that cut it off is decoded by itself: a control byte, a key code, or an Esc that starts the next
// sequence.
INSTANTIATE_TEST_SUITE_P(
    AfterEsc, KeyDecoderTest,
    testing::Values(
        DecoderCase{"EscAlone", {ch(kEsc)}, {key::kEsc}},
        DecoderCase{"EscTwice", {ch(kEsc), ch(kEsc)}, {key::kEsc, key::kEsc}},
        DecoderCase{"AltLetter",
                    {ch(kEsc), ch('x'), ch(kEsc), ch('Q')},
                    {key::altLetter('x'), key::altLetter('Q')}},
        DecoderCase{"AltWithTheLetterO", {ch(kEsc), ch('O')}, {key::altLetter('O')}},
        DecoderCase{"EscThenADigitKeepsTheDigit", {ch(kEsc), ch('1')}, {key::kEsc, 0x31}},
        DecoderCase{"EscThenAKeyCodeKeepsTheKey", {ch(kEsc), code(KEY_UP)}, {key::kEsc, key::kUp}},
        DecoderCase{"CsiSequence", {ch(kEsc), ch('['), ch('4'), ch('~')}, {key::kEnd}},
        DecoderCase{"Ss3Sequence", {ch(kEsc), ch('O'), ch('P')}, {key::kF1}},
        DecoderCase{"ModifiedKeyIsDroppedWhole",
                    {ch(kEsc), ch('['), ch('1'), ch(';'), ch('5'), ch('A'), ch('d')},
                    {0x64}},
        DecoderCase{"UnknownSequenceIsDroppedWhole",
                    {ch(kEsc), ch('['), ch('9'), ch('9'), ch('~'), ch('e')},
                    {0x65}},
        DecoderCase{"SequenceCutOffByAControlByte",
                    {ch(kEsc), ch('['), ch('1'), ch(0x01), ch('f')},
                    {0x01, 0x66}},
        DecoderCase{"SequenceCutOffByEscStartsTheNext",
                    {ch(kEsc), ch('['), ch('1'), ch(kEsc), ch('['), ch('A')},
                    {key::kUp}},
        DecoderCase{"SequenceCutOffByDelete", {ch(kEsc), ch('['), ch(0x7F)}, {key::kBackspace}},
        DecoderCase{"SequenceCutOffByAKeyCode", {ch(kEsc), ch('['), code(KEY_DOWN)}, {key::kDown}},
        DecoderCase{
            "KeypadApplicationForms",
            {ch(kEsc), ch('O'), ch('M'), ch(kEsc), ch('O'), ch('q'), ch(kEsc), ch('O'), ch('k')},
            {key::kEnter, 0x31, 0x2B}},
        DecoderCase{"ModifiedFunctionKeyIsDroppedWhole",
                    {ch(kEsc), ch('['), ch('1'), ch('5'), ch(';'), ch('2'), ch('~'), ch('g')},
                    {0x67}},
        DecoderCase{"SequenceCutOffByTheEndOfInput", {ch(kEsc), ch('['), ch('1')}, {}}),
    caseName);

// Values made of parts, each of characters (from a string) or a pause. Made
// implicitly, so that a table of parts reads as the text and its pauses.
struct Part {
  // A part is either characters or a pause: this constructor leaves the pause flag false, and the
  // other leaves the text empty.
  Part(const char* characters) : text(characters) {}
  Part(std::nullopt_t) : pause(true) {}
  std::string text;
  bool pause = false;
};
// These are the marks a terminal sets around pasted text in bracketed paste mode. This kEnd is a
// string, unlike the key code key::kEnd.
constexpr char kStart[] = "\x1b[200~";
constexpr char kEnd[] = "\x1b[201~";

ArrivingValues arrivingOf(const std::vector<Part>& parts) {
  ArrivingValues arriving;
  for (const Part& part : parts) {
    if (part.pause) arriving.values.push_back(std::nullopt);
    // Each byte becomes one character value. The cast keeps bytes such as 0xE9 from turning
    // negative where char is signed.
    for (const char c : part.text) arriving.values.push_back(ch(static_cast<unsigned char>(c)));
  }
  return arriving;
}

constexpr KeyPress typed(KeyCode code) {
  return KeyPress{code, false};
}
constexpr KeyPress pasted(KeyCode code) {
  return KeyPress{code, true};
}

// The presses are compared together with their pasted flag, so a right code with the wrong origin
// fails as well.
struct PasteCase {
  const char* name;
  std::vector<Part> parts;
  std::vector<KeyPress> presses;
};

class KeyDecoderPasteTest : public testing::TestWithParam<PasteCase> {};

TEST_P(KeyDecoderPasteTest, Decodes) {
  ArrivingValues arriving = arrivingOf(GetParam().parts);
  EXPECT_EQ(pressesOf(arriving), GetParam().presses);
}

// An end mark closes the paste only if a pause follows it. If more arrives at once, the mark is
// taken as part of the text: it gives no key itself, and what follows still counts as pasted. A
// pause without an end mark before it closes nothing.
INSTANTIATE_TEST_SUITE_P(
    Pastes, KeyDecoderPasteTest,
    testing::Values(
        PasteCase{"KeysBetweenTheMarksArePasted",
                  {"a", kStart, " \r\xe9\x1bx", kEnd, std::nullopt, "\r"},
                  {typed(0x61), pasted(key::kSpace), pasted(key::kEnter), pasted(0x82),
                   pasted(key::altLetter('x')), typed(key::kEnter)}},
        // A terminal sends the text between its marks as it is: an end mark
        // in the text is followed at once by the text's rest.
        PasteCase{"AnEndMarkFollowedAtOnceIsTheTexts",
                  {kStart, "x", kEnd, "  \r", kEnd, std::nullopt, " "},
                  {pasted(0x78), pasted(key::kSpace), pasted(key::kSpace), pasted(key::kEnter),
                   typed(key::kSpace)}},
        PasteCase{"AStartMarkInTheTextWaitsForAnEndMarkAgain",
                  {kStart, kEnd, "\r", kStart, "y", std::nullopt, "z", kEnd, std::nullopt, "\r"},
                  {pasted(key::kEnter), pasted(0x79), pasted(0x7A), typed(key::kEnter)}},
        // A terminal's read cut the paste: what came between is still pasted.
        PasteCase{"APasteCutInTwoStaysAPaste",
                  {kStart, " ", std::nullopt, " ", kEnd, std::nullopt, " "},
                  {pasted(key::kSpace), pasted(key::kSpace), typed(key::kSpace)}},
        PasteCase{"AnEndMarkOutsideAPasteIsNoKey",
                  {kEnd, "\r", std::nullopt, "\r"},
                  {typed(key::kEnter), typed(key::kEnter)}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(KeyDecoder, WaitsForMoreOnlyAfterAPastesEndMark) {
  // Keys typed are decoded from what has arrived; only a paste's end waits.
  ArrivingValues arriving = arrivingOf({"a\x1b[A\x1bx", kStart, "b", kEnd, "c", std::nullopt});
  // Only the waits matter here, so the keys are ignored. Esc [ A and Esc x come before the paste
  // and must add nothing to the list, which leaves out waits of zero.
  pressesOf(arriving);
  EXPECT_EQ(arriving.waits, (std::vector<std::chrono::milliseconds>{KeyDecoder::kPasteTail,
                                                                    KeyDecoder::kPasteTail}));
}

TEST(KeyDecoder, AResetForgetsAnOpenPasteAndAKeptValue) {
  // The paste is left without an end mark, so without the reset the next blank would count as
  // pasted too.
  ArrivingValues arriving = arrivingOf({kStart, " "});
  KeyDecoder decoder(std::ref(arriving));
  EXPECT_EQ(decoder.next(), std::optional<KeyPress>(pasted(key::kSpace)));
  decoder.reset();
  // The values were used up, so this blank is the next one the decoder gets.
  arriving.values.push_back(ch(' '));
  EXPECT_EQ(decoder.next(), std::optional<KeyPress>(typed(key::kSpace)));
  // Esc and a digit: the digit is kept for the next key, and dropped by a reset.
  arriving.values.push_back(ch(kEsc));
  arriving.values.push_back(ch('1'));
  // To tell Esc from Alt with a letter the decoder has to read the digit as well, and it holds it
  // back for the next call.
  EXPECT_EQ(decoder.next(), std::optional<KeyPress>(typed(key::kEsc)));
  decoder.reset();
  // All values have been read, so a digit returned here could only be the one held back before the
  // reset.
  EXPECT_EQ(decoder.next(), std::nullopt);
}

}  // namespace
}  // namespace tolvex
