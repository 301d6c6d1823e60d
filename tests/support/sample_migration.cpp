/*
 * Runs two built programs in turn on a pseudo-terminal: the first writes a sample setup into a
 * directory, the second converts it there. The conversion therefore needs writeSampleSetup to have
 * run on the same directory. Both end through runOnTerminal, which records a test failure when a
 * program does not exit by itself.
 */
#include "support/sample_migration.h"

#include <gtest/gtest.h>

#include "screen/key_code.h"
#include "support/built_programs.h"

namespace tolvex::test {

ProgramEnd runOnTerminal(PtyHarness& terminal) {
  const std::optional<ProgramEnd> end = terminal.waitExit(kMigrationTimeout);
  // Checked here because the empty ProgramEnd returned after a time-out has exit code 0, which the
  // callers' own check would accept.
  EXPECT_TRUE(end && end->exited) << terminal.screenText() << terminal.standardError();
  return end.value_or(ProgramEnd{});
}

void writeSampleSetup(const TempDir& drive) {
  PtyOptions sample;
  sample.program = builtProgram("gecho-sample");
  sample.arguments = {drive.path()};
  PtyHarness writer(sample);
  EXPECT_EQ(runOnTerminal(writer).exitCode, 0) << writer.standardError();
}

std::string convertEverySampleArea(const TempDir& drive) {
  PtyOptions options;
  options.program = builtProgram("tolvex");
  options.arguments = {"C:\\FIDO\\JAM"};
  options.workingDirectory = drive.at("GECHO");
  options.environment = {"TOLVEX_DRIVE_C=" + drive.path()};
  PtyHarness terminal(options);
  // Rows count from 0, so this is the 23rd line; the keys are sent only after the wait.
  EXPECT_TRUE(terminal.waitForText(22, "HMB area's found", kMigrationTimeout))
      << terminal.screenText();
  terminal.sendKey(key::kF2);  // tags every area
  terminal.sendKey(key::kEnter);
  EXPECT_EQ(runOnTerminal(terminal).exitCode, 0) << terminal.standardError();
  return drive.readFile("GECHO/RIDARUZU.BAT");
}

}  // namespace tolvex::test
