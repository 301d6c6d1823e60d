/*
 * Checks how the bytes after an Esc are read as a key. One function maps the whole text to a key
 * code or to nothing, the other tells whether the text has reached its end. The Esc itself is left
 * out of the strings. A complete sequence need not be a known key.
 */
#include "screen/escape_sequences.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tolvex {
namespace {

TEST(EscapeSequences, DecodesTheCommonFormsOfTheKeys) {
  struct Case {
    std::string afterEscape;
    KeyCode code;
  };
  // Terminals differ in what they send, so several forms lead to one key: Home alone has four
  // here.
  const Case cases[] = {
      {"[4~", key::kEnd},
      {"[1~", key::kHome},
      {"[7~", key::kHome},
      {"[8~", key::kEnd},
      {"[2~", key::kIns},
      {"[3~", key::kDel},
      {"[5~", key::kPgUp},
      {"[6~", key::kPgDn},
      {"[H", key::kHome},
      {"[F", key::kEnd},
      {"OH", key::kHome},
      {"OF", key::kEnd},
      {"[A", key::kUp},
      {"OB", key::kDown},
      {"[C", key::kRight},
      {"[3~", key::kDel},
      {"OP", key::kF1},
      {"OS", key::kF4},
      {"[15~", key::kF5},
      {"[24~", key::kF12},
      {"[[A", key::kF1},
      {"[[E", key::kF5},
      // The keypad's application forms.
      {"OM", key::kEnter},
      {"Op", '0'},
      {"Ow", '7'},
      {"Oy", '9'},
      {"Oj", '*'},
      {"Ok", '+'},
      {"Ol", ','},
      {"Om", '-'},
      {"On", '.'},
      {"Oo", '/'},
      {"OX", '='},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyOfEscapeSequence(c.afterEscape), std::optional<KeyCode>(c.code)) << c.afterEscape;
  }
}

// The paste start mark [200~ is no key either.
TEST(EscapeSequences, UnknownOrIncompleteSequencesAreNoKey) {
  for (const std::string afterEscape : {"[", "[4", "[[", "[99~", "[Z9", "[200~", "O", "[?1h",
                                        // Keys with Shift, Ctrl or Alt are other keys on the PC.
                                        "[1;5A", "[3;2~", "O2P", "O1;2P", "O2M", "[M"}) {
    EXPECT_EQ(keyOfEscapeSequence(afterEscape), std::nullopt) << afterEscape;
  }
}

TEST(EscapeSequences, KnowsWhereASequenceEnds) {
  EXPECT_FALSE(escapeSequenceComplete("["));
  EXPECT_FALSE(escapeSequenceComplete("[1;5"));
  // A second bracket does not end the sequence, as one more letter names the key.
  EXPECT_FALSE(escapeSequenceComplete("[["));
  EXPECT_TRUE(escapeSequenceComplete("[1;5A"));
  EXPECT_TRUE(escapeSequenceComplete("[[A"));
  EXPECT_TRUE(escapeSequenceComplete("OQ"));
  // A digit after O is a modifier, so the letter is still to come.
  EXPECT_FALSE(escapeSequenceComplete("O2"));
  EXPECT_TRUE(escapeSequenceComplete("O2P"));
}

}  // namespace
}  // namespace tolvex
