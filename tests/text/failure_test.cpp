/*
 * Checks how failure codes become messages and how Failures passes a raised failure on.
 * failureText looks up a code, and failureMessage uses that only when the failure brings no text
 * of its own. raise calls the installed handler and must not come back to its caller: it throws
 * UnhandledFailure when the handler returns or none is installed, and lets an exception thrown by
 * the handler through. While the handler runs, handling() is true and a further raise throws
 * FailureWhileHandling without calling it again.
 */
#include "text/failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvex {
namespace {

TEST(FailureTextTest, DosErrorTexts) {
  struct Case {
    FailureCode code;
    std::string text;
  };
  const std::vector<Case> cases = {
      {1, "Invalid DOS function."}, {2, "File not found."},
      {5, "Access denied."},        {13, "Invalid data."},
      {15, "Invalid drive."},       {16, "Attempt to remove the current directory."},
      {26, "Not an msdos disk."},   {29, "Write fault."},
      {30, "Read fault."},          {31, "General failure."},
      {35, "FCB unavailable."},
  };
  for (const Case& c : cases) EXPECT_EQ(failureText(c.code).str(), c.text) << c.code;
}

TEST(FailureTextTest, EveryDosCodeButFourteenHasAText) {
  for (FailureCode code = 1; code <= 35; ++code) {
    // A missing text is known by the fallback message, so the lookup gives a usable string for
    // unknown codes as well.
    bool hasText = failureText(code).str() != "No message for this error code";
    EXPECT_EQ(hasText, code != 14) << code;
  }
  // 0x109 shows that a code is not cut to its low byte: 9 has a text, 0x109 must not borrow it.
  for (FailureCode code : {0, -1, 36, 255, 0x100, 0x109}) {
    EXPECT_EQ(failureText(code).str(), "No message for this error code") << code;
  }
}

TEST(FailureTextTest, ServiceFailureTexts) {
  struct Case {
    FailureCode code;
    std::string text;
  };
  const std::vector<Case> cases = {
      {failure::kCharacterSizeOutOfBounds, "Character size out of bounds."},
      {failure::kNotEnoughMemory, "Not enough memory for requested block."},
      {failure::kUnableToRestoreScreen, "Unable to RESTORE screen."},
      {failure::kTextFileNotOpened, "Buffered file not previously opened or corrupted."},
      {failure::kCallBackTableFull, "Call back table full."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureText(c.code).str(), c.text);
    EXPECT_GT(c.code, 35) << "service codes must differ from DOS codes";
  }
}

TEST(FailureTextTest, MessagePrefersTheFailuresOwnText) {
  EXPECT_EQ(failureMessage({failure::kTerminalUnusable, "Terminal is 40x10"}).str(),
            "Terminal is 40x10");
  // With an empty text the message falls back to the one for the code.
  EXPECT_EQ(failureMessage({dos_error::kAccessDenied, {}}).str(), "Access denied.");
}

// A raised failure never returns to the service that raised it, even when
// the handler itself returns.
TEST(FailuresTest, HandsTheFailureToTheHandlerAndNeverReturns) {
  Failures failures;
  std::vector<Failure> seen;
  // This handler merely records and returns, so the UnhandledFailure expected below comes from
  // raise itself.
  failures.install([&](const Failure& f) { seen.push_back(f); });
  EXPECT_THROW(failures.raise(dos_error::kFileNotFound), UnhandledFailure);
  EXPECT_THROW(failures.raise(failure::kTerminalUnusable, "small"), UnhandledFailure);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].code, dos_error::kFileNotFound);
  EXPECT_TRUE(seen[0].text.empty());
  EXPECT_EQ(seen[1].text.str(), "small");
  EXPECT_FALSE(failures.handling());
}

TEST(FailuresTest, WithoutHandlerRaiseThrows) {
  Failures failures;
  // Caught by hand because the test also looks inside: the exception carries the failure that was
  // raised.
  try {
    failures.raise(dos_error::kAccessDenied);
    FAIL() << "raise went on without a handler";
  } catch (const UnhandledFailure& unhandled) {
    EXPECT_EQ(unhandled.failure.code, dos_error::kAccessDenied);
  }
}

TEST(FailuresTest, AFailureInsideTheHandlerIsNotHandledAgain) {
  Failures failures;
  std::vector<FailureCode> seen;
  failures.install([&](const Failure& f) {
    seen.push_back(f.code);
    EXPECT_TRUE(failures.handling());
    // The nested failure ends the step of the handler that met it alone.
    EXPECT_THROW(failures.raise(dos_error::kWriteFault), FailureWhileHandling);
    throw ProgramExit{254};
  });
  EXPECT_THROW(failures.raise(failure::kCallBackTableFull), ProgramExit);
  // The nested write fault is absent, as the handler was not entered for it.
  EXPECT_EQ(seen, std::vector<FailureCode>{failure::kCallBackTableFull});
  EXPECT_FALSE(failures.handling()) << "an exception from the handler must clear the flag";

  // The handler stays installed after leaving by an exception. Had the flag stayed set, this raise
  // would throw FailureWhileHandling instead.
  EXPECT_THROW(failures.raise(dos_error::kReadFault), ProgramExit);
  EXPECT_EQ(seen.size(), 2u) << "the next failure after the handler ended is handled";
}

}  // namespace
}  // namespace tolvex
