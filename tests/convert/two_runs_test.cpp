// Two runs of build/tolvex on one GEcho directory, each on a pseudo-terminal
// of its own, whose operators press Enter at the same moment: one converts,
// the other ends with exit 8 and changes nothing, so AREAFILE.GE and
// RIDARUZU.BAT always agree.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "convert/conversion_fixture.h"
#include "convert/unprivileged_run.h"
#include "support/pty_harness.h"

namespace tolvex::test {
namespace {

constexpr char kCountLine[] = "HMB area's found";
constexpr char kTagMark[] = "\u221A";
constexpr int kAreaCount = 20;
constexpr int kRounds = 12;

const std::string kLockedOut = "\r\nAnother run is converting AREAFILE.GE, nothing converted";
const std::string kChanged = "\r\nAREAFILE.GE has changed since it was read, nothing converted";

int tagMarks(const PtyHarness& terminal) {
  const std::string screen = terminal.screenText();
  int count = 0;
  for (std::size_t at = screen.find(kTagMark); at != std::string::npos;
       at = screen.find(kTagMark, at + 1)) {
    ++count;
  }
  return count;
}

TEST(TwoRuns, PressingEnterAtOnceConvertsOnceAndTheOtherRunChangesNothing) {
  int lockedOut = 0;
  for (int round = 1; round <= kRounds; ++round) {
    const std::string what = "round " + std::to_string(round);
    ConversionWorld conversion;
    conversion.writeSetup(numberedHudsonAreas(kAreaCount));
    // The first run tags every area, the second only the first one, so the
    // batch file tells which run wrote it.
    PtyHarness first(realRunOptions(conversion, false));
    PtyHarness second(realRunOptions(conversion, false));
    ASSERT_TRUE(first.waitForText(22, kCountLine)) << what << "\n" << first.screenText();
    ASSERT_TRUE(second.waitForText(22, kCountLine)) << what << "\n" << second.screenText();
    first.sendKey(key::kF2);
    second.sendKey(key::kSpace);
    ASSERT_TRUE(first.waitFor([&] { return tagMarks(first) > 1; })) << first.screenText();
    ASSERT_TRUE(second.waitFor([&] { return tagMarks(second) == 1; })) << second.screenText();
    first.sendKey(key::kEnter);
    second.sendKey(key::kEnter);

    const std::optional<ProgramEnd> firstEnd = first.waitExit();
    const std::optional<ProgramEnd> secondEnd = second.waitExit();
    ASSERT_TRUE(firstEnd && firstEnd->exited && secondEnd && secondEnd->exited) << what;
    const bool firstConverted = firstEnd->exitCode == 0;
    const PtyHarness& other = firstConverted ? second : first;
    const ProgramEnd& otherEnd = firstConverted ? *secondEnd : *firstEnd;
    EXPECT_EQ((firstConverted ? firstEnd : secondEnd)->exitCode, 0)
        << what << ": " << first.standardError() << " / " << second.standardError();
    EXPECT_EQ(otherEnd.exitCode, 8) << what << ": " << other.standardError();
    EXPECT_TRUE(other.standardError() == kLockedOut || other.standardError() == kChanged)
        << what << ": " << other.standardError();
    if (other.standardError() == kLockedOut) ++lockedOut;

    const int converted =
        expectConverterLines(what, conversion.original, conversion.areaFile(),
                             conversion.batchFile(), {.everyLineConverted = true});
    EXPECT_EQ(converted, firstConverted ? kAreaCount : 1) << what;
    EXPECT_FALSE(conversion.exists("GECHO/RIDARUZU.$$$")) << what;
    EXPECT_FALSE(conversion.exists("GECHO/RIDARUZU.BAK")) << what;
    EXPECT_EQ(conversion.world.root.readFile("GECHO/AREAFILE.BAK"), conversion.original) << what;
  }
  RecordProperty("locked_out_rounds", lockedOut);
}

}  // namespace
}  // namespace tolvex::test
