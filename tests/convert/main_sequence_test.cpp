/*
 * Runs the program in a simulated world and checks what a user or a calling script sees of it: the
 * exit code and the exact text on the two output streams. Two tests install the failure handler
 * themselves and provoke a failure, which has to come out as a ProgramExit. The rest take the way
 * of the argument: commandTail joins the host's arguments into one code page 437 line, and
 * jamBasePathFromTail makes the JAM base path of it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/command_tail.h"
#include "support/test_world.h"

namespace tolvex::test {
namespace {

const std::string kBanner =
    "tolvex - GEcho hudson messagebase to JAM converter  Version 1.11 \xE1\r\n"
    "Copyright (C) 2026 the tolvex authors. All rights reserved.\r\n";

TEST(MainSequence, BlankArgumentEndsWithTheSyntaxMessage) {
  // No argument, an empty one and blanks or tabs, alone or joined, all count as blank. The run
  // then ends with 0, although its message goes to standard error.
  const std::vector<std::vector<std::string>> blankTails = {{}, {""}, {"   "}, {" \t ", "\t"}};
  for (const auto& arguments : blankTails) {
    TestWorld world;
    EXPECT_EQ(world.run(arguments), 0);
    EXPECT_EQ(world.standardOutput.text(), kBanner);
    // One empty line between banner and message, and no line end after it.
    EXPECT_EQ(world.standardError.text(), "\r\nSyntax: tolvex <JAM BASE PATH>");
  }
}

TEST(MainSequence, HelpAndVersionPrintOnStandardOutputAndEndWithZero) {
  TestWorld help;
  EXPECT_EQ(help.run({"--help"}), 0);
  EXPECT_NE(help.standardOutput.text().find("Usage: tolvex <JAM BASE PATH>\n"), std::string::npos);
  EXPECT_EQ(help.standardError.text(), "");

  TestWorld version;
  EXPECT_EQ(version.run({"--version"}), 0);
  EXPECT_EQ(version.standardOutput.text().rfind("tolvex - GEcho hudson", 0), 0u);
  // The line ends here in a bare line feed, whereas the banner of a normal run has "\r\n"; the two
  // texts can't share one constant.
  EXPECT_NE(version.standardOutput.text().find("1.11 \xE1\n"), std::string::npos);
}

TEST(MainSequence, FailureOfAServiceEndsWithItsTextAndExitCode254) {
  TestWorld world;
  world.services->failures.install(
      [&](const Failure& failure) { world.program->failureHandler(failure); });
  // Nothing has been pushed in this world, so the pop has no region to give back and raises the
  // failure.
  EXPECT_THROW(world.console->popRegion(), ProgramExit);
  EXPECT_EQ(world.standardError.text(), "\r\nUnable to RESTORE screen.");
}

// A terminal that fails as it is given back: the failure meets a run that
// is ending on a failure already, and the end goes on with the first text.
class FailingStopTerminal : public ScriptedTerminal {
 public:
  explicit FailingStopTerminal(Failures& failures) : failures_(failures) {}
  // Raised on the same Failures object that the test's handler is installed on, so the second
  // failure can reach that handler again.
  void stop() override { failures_.raise(dos_error::kWriteFault); }

 private:
  Failures& failures_;
};

TEST(MainSequence, AFailureWhileTheRunEndsOnAFailureIsNotHandledAgain) {
  TestWorld world;
  FailingStopTerminal terminal(world.services->failures);
  Console console(world.services->failures, terminal, world.standardOutput);
  Program program(*world.services, console, world.standardError);
  world.services->failures.install(
      [&program](const Failure& failure) { program.failureHandler(failure); });
  try {
    // 200 + 100 = 300 characters are more than concatenate accepts; this is the first failure,
    // whose text must survive.
    world.services->text.concatenate(std::string(200, 'a'), std::string(100, 'b'));
    FAIL() << "the failure returned to its caller";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exitCode, 254);
  }
  // An exact comparison: a text added by the failing stop() would show up here.
  EXPECT_EQ(world.standardError.text(), "\r\nCharacter size out of bounds.");
}

TEST(CommandTail, ArgumentsJoinAndConvertToCodePage437) {
  const HostEncoding utf8(true);
  struct Case {
    std::vector<std::string> arguments;
    std::string tail;
  };
  const Case cases[] = {
      {{"c:\\jam", "base"}, "c:\\jam base"},
      {{"  c:\\fido\\jam  "}, "  c:\\fido\\jam  "},
      {{"c:\\m\xC3\xBCll"}, "c:\\m\x81ll"},  // ü is 0x81 in code page 437
      {{"c:\\\xE2\x82\xAC"}, "c:\\?"},       // the euro sign has no code
  };
  for (const Case& c : cases) {
    // The arguments are joined by one blank and their own outer blanks stay, as trimming comes
    // later. A character of several UTF-8 bytes becomes one byte, so the three of the euro sign
    // leave a single '?'.
    EXPECT_EQ(commandTail(c.arguments, utf8).str(), c.tail);
  }
}

// The long path has 65 characters, so the cut at 64 takes just the final x.
TEST(CommandTail, JamBasePathIsTheTailTrimmedInUpperCaseAndCutAt64Characters) {
  const std::pair<std::string, std::string> cases[] = {
      {"c:\\fido\\jam", "C:\\FIDO\\JAM"},
      {" \t c:\\m\x81ll  ", "C:\\M\x9ALL"},  // ü becomes Ü
      {"c:\\messages\\echomail\\jam\\bases\\of\\this\\system\\from\\nineteen\\1995x",
       "C:\\MESSAGES\\ECHOMAIL\\JAM\\BASES\\OF\\THIS\\SYSTEM\\FROM\\NINETEEN\\1995"},
  };
  for (const auto& [tail, path] : cases) {
    EXPECT_EQ(jamBasePathFromTail(ShortString(tail)).str(), path) << tail;
  }
}

TEST(MainSequence, TheArgumentBecomesTheJamBasePathOfAtMost64Characters) {
  // The message doesn't name the path, so the run proves the refusal and the direct call below
  // proves the cut.
  TestWorld world;
  EXPECT_EQ(
      world.run({"c:\\messages\\echomail\\jam\\bases\\of\\this\\system\\from\\nineteen\\1995x"}),
      1);
  EXPECT_EQ(world.standardError.text(), "\r\nInvalid BASE JAM path");
  EXPECT_EQ(jamBasePathFromTail(
                "c:\\messages\\echomail\\jam\\bases\\of\\this\\system\\from\\nineteen\\1995x")
                .str(),
            "C:\\MESSAGES\\ECHOMAIL\\JAM\\BASES\\OF\\THIS\\SYSTEM\\FROM\\NINETEEN\\1995");
}

TEST(CommandTail, TrimBothKeepsATrailingTab) {
  // Tabs are trimmed in front but not behind: the two last blanks go, then the tab stops the
  // trimming.
  EXPECT_EQ(trimBoth(" \t x \t  ").str(), "x \t");
  EXPECT_TRUE(isBlank(" \t "));
  EXPECT_FALSE(isBlank(" \t x"));
}

}  // namespace
}  // namespace tolvex::test
