// The GEcho phases end to end: build/tolvex on a pseudo-terminal, with its
// real standard output, standard error and exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/area_file_builder.h"
#include "support/built_programs.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace tolvex::test {
namespace {

// Each test builds a temporary drive, runs the program on it and checks what comes out.
// Installation writes the input files and turns a JAM argument into launch options, which
// PtyHarness then runs. One test goes through runs that end without a key being sent; the other
// waits for the area list, leaves it and checks that AREAFILE.GE kept its bytes. Installation is
// declared before the harness, so its drive is destroyed after it.
const std::string kBannerStart =
    "tolvex - GEcho hudson messagebase to JAM converter  Version 1.11 ";

// A GEcho installation in C:\FIDO with the JAM base directory C:\JAM.
struct Installation {
  explicit Installation(const AreaFileBuilder& areas, std::uint16_t revision = 2) {
    drive.writeFile("FIDO/SETUP.GE", setupFileImage(revision));
    drive.writeFile("FIDO/AREAFILE.GE", areas.bytes());
    drive.makeDirectory("JAM");
  }

  PtyOptions options(const std::string& argument) const {
    PtyOptions options;
    options.program = builtProgram("tolvex");
    options.arguments = {argument};
    options.workingDirectory = drive.at("FIDO");
    options.environment = {"TOLVEX_DRIVE_C=" + drive.path()};
    return options;
  }

  TempDir drive;
};

TEST(GechoTerminal, FatalExitsReachStandardErrorWithTheirExitCodes) {
  struct Case {
    const char* name;
    AreaFileBuilder areas;
    std::uint16_t revision;
    std::string argument;
    int exitCode;
    std::string message;
  };
  // The first two cases have no areas either, yet expect the path and revision messages, so those
  // checks must come before the search for Hudson areas. Finding none is reported on standard
  // error but still exits with 0.
  const Case cases[] = {
      {"invalid JAM base directory", AreaFileBuilder(), 2, "c:/nojam", 1, "Invalid BASE JAM path"},
      {"revision 770", AreaFileBuilder(), 770, "c:/jam", 4, "Incorrect GEcho revision (770)"},
      {"record size below 244", AreaFileBuilder().recordSize(200).add(hudsonArea("A", 1)), 2,
       "c:/jam", 7, "AREAFILE.GE is damaged !"},
      {"no Hudson area", AreaFileBuilder().add(jamArea("J", 1, "C:\\JAM\\J")), 2, "c:/jam", 0,
       "No (more) HMB area's definded !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation installation(c.areas, c.revision);
    PtyHarness terminal(installation.options(c.argument));
    const std::optional<ProgramEnd> end = terminal.waitExit();
    ASSERT_TRUE(end.has_value()) << terminal.screenText();
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->exitCode, c.exitCode);
    EXPECT_EQ(terminal.standardError(), "\r\n" + c.message);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(terminal.standardOutput().rfind(kBannerStart, 0), 0u) << terminal.standardOutput();
  }
}

TEST(GechoTerminal, HudsonAreasReachTheSelectionScreenWithTheirJamBasePaths) {
  Installation installation(
      AreaFileBuilder().add(hudsonArea("FIDO.SYSOP", 12)).add(hudsonArea("NETMAIL", 1)));
  PtyHarness terminal(installation.options("c:\\jam"));
  ASSERT_TRUE(terminal.waitFor([&] {
    return terminal.screenText().find("C:\\JAM\\NETMAIL") != std::string::npos;
  })) << terminal.screenText();
  EXPECT_NE(terminal.screenText().find("FIDO.SYSOP"), std::string::npos);
  // The dot is dropped from the base name: FIDO.SYSOP gives a path starting with FIDOSYS.
  EXPECT_NE(terminal.screenText().find("C:\\JAM\\FIDOSYS"), std::string::npos);
  // Escape leaves the list without converting.
  terminal.sendKey(0x1B);
  const std::optional<ProgramEnd> end = terminal.waitExit();
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->exitCode, 0);
  EXPECT_EQ(terminal.standardError(), "");
  // The expected bytes are rebuilt, so these areas must match those above, order included.
  EXPECT_EQ(
      installation.drive.readFile("FIDO/AREAFILE.GE"),
      AreaFileBuilder().add(hudsonArea("FIDO.SYSOP", 12)).add(hudsonArea("NETMAIL", 1)).bytes());
}

}  // namespace
}  // namespace tolvex::test
