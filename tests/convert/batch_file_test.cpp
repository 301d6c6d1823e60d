#include "convert/batch_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "convert/conversion_fixture.h"
#include "convert/unprivileged_run.h"
#include "driver/texts.h"

namespace tolvex::test {
namespace {

using key::kEnter;
using key::kF2;
using key::kSpace;

const std::string kHead = "@ECHO OFF\r\nREM Batch created by TOLVEX version 1.11 \xE1\r\nREM " +
                          bannerLine2().str() + "\r\n\r\n";
const std::string kTail = "\r\n\r\nREM eof - ZUDAZORO.BAT";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

TEST(BatchFile, OneConvertedAreaGivesSevenLinesByteForByte) {
  ConversionWorld conversion;
  conversion.writeSetup({hudsonArea("FIDO.SYSOP", 7)});
  ASSERT_EQ(conversion.run({kSpace, kEnter}), 0);
  EXPECT_EQ(conversion.batchFile(), kHead + "ZELCONV 7 C:\\FIDO\\JAM\\FIDOSYS" + kTail);
  EXPECT_EQ(linesOf(conversion.batchFile()).size(), 7u);
  EXPECT_FALSE(conversion.exists("GECHO/RIDARUZU.$$$"));
  // The closing hints follow on standard output.
  EXPECT_NE(conversion.world.standardOutput.text().find(
                "\r\nCopy ZELCONV.EXE and RIDARUZU.BAT to your messagebase directory\r\n"
                "and run RIDARUZU.BAT"),
            std::string::npos);
}

TEST(BatchFile, ThirtyConvertedAreasGiveThirtySixLinesInListOrder) {
  ConversionWorld conversion;
  conversion.writeSetup(numberedHudsonAreas(30, 41));
  ASSERT_EQ(conversion.run({kF2, kEnter}), 0);
  const std::string batch = conversion.batchFile();
  const std::vector<std::string> lines = linesOf(batch);
  ASSERT_EQ(lines.size(), 36u);
  for (int i = 0; i < 30; ++i) {
    const std::string tag = "ALPHA" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
    EXPECT_EQ(lines[4 + i], "ZELCONV " + std::to_string(41 + i) + " " + jamPathOf(tag));
  }
  EXPECT_EQ(batch.substr(0, 11), "@ECHO OFF\r\n");
  EXPECT_EQ(batch.substr(batch.size() - 26), "\r\n\r\nREM eof - ZUDAZORO.BAT");
  EXPECT_EQ(batch.find('\x1A'), std::string::npos);
}

TEST(BatchFile, AnEarlierBatchFileIsReplacedAndKeptAsBak) {
  ConversionWorld conversion;
  conversion.writeSetup({hudsonArea("ALPHA", 3)});
  const std::string earlier = "@ECHO OFF\r\nZELCONV 2 C:\\JAM\\EARLIER";
  conversion.world.root.writeFile(kBatchFile, earlier);
  ASSERT_EQ(conversion.run({kSpace, kEnter}), 0);
  EXPECT_EQ(conversion.batchFile(), kHead + "ZELCONV 3 C:\\FIDO\\JAM\\ALPHA" + kTail);
  EXPECT_EQ(conversion.world.root.readFile("GECHO/RIDARUZU.BAK"), earlier);
}

TEST(BatchFile, TheAreaFileIsBackedUpAsItWasBeforeTheConversion) {
  ConversionWorld conversion;
  conversion.writeSetup(numberedHudsonAreas(3));
  ASSERT_EQ(conversion.run({kF2, kEnter}), 0);
  EXPECT_EQ(conversion.world.root.readFile("GECHO/AREAFILE.BAK"), conversion.original);
  EXPECT_NE(conversion.areaFile(), conversion.original);
  EXPECT_FALSE(conversion.exists("GECHO/RIDARUZU.BAK"));
}

TEST(BatchFile, EscWritesNothing) {
  ConversionWorld conversion;
  conversion.writeSetup(numberedHudsonAreas(2));
  ASSERT_EQ(conversion.run({kF2, key::kEsc}), 0);
  EXPECT_EQ(conversion.areaFile(), conversion.original);
  EXPECT_FALSE(conversion.exists(kBatchFile));
  EXPECT_FALSE(conversion.exists("GECHO/AREAFILE.BAK"));
  EXPECT_EQ(conversion.world.standardOutput.text().find("RIDARUZU"), std::string::npos);
}

// Real permissions, as DOS would refuse the files: each refusal ends the run
// before anything changed on disk.
TEST(AsUnprivilegedUser, ARefusedFileEndsTheRunWithNothingChanged) {
  struct Case {
    const char* what;
    const char* readOnly;  // made read-only before the run
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {"area file", "GECHO/AREAFILE.GE", 8, "Unable to open \\GECHO\\AREAFILE.GE"},
      {"current directory", "GECHO", 9, "Unable to create ZUDAZORO.BAT"},
      {"batch file", "GECHO/RIDARUZU.BAT", 9, "Unable to create ZUDAZORO.BAT"},
      {"area file backup", "GECHO/AREAFILE.BAK", 8,
       "Unable to back up AREAFILE.GE, nothing converted"},
  };
  for (const Case& c : cases) {
    ConversionWorld conversion;
    conversion.writeSetup(numberedHudsonAreas(2));
    const std::string earlierBatch = "@ECHO OFF";
    conversion.world.root.writeFile(kBatchFile, earlierBatch);
    conversion.world.root.writeFile("GECHO/AREAFILE.BAK", "old backup");
    const bool directory = std::string(c.readOnly) == "GECHO";
    ASSERT_EQ(::chmod(conversion.world.root.at(c.readOnly).c_str(), directory ? 0555 : 0444), 0);

    const auto result = runUnprivileged(conversion, {kF2, kEnter});
    if (!result) GTEST_SKIP() << "no unprivileged user 65534 can be had here";
    EXPECT_EQ(result->exitCode, c.exitCode) << c.what;
    EXPECT_EQ(result->standardError, std::string("\r\n") + c.message) << c.what;
    EXPECT_EQ(conversion.areaFile(), conversion.original) << c.what;
    EXPECT_EQ(conversion.batchFile(), earlierBatch) << c.what;
    EXPECT_EQ(conversion.world.root.readFile("GECHO/AREAFILE.BAK"), "old backup") << c.what;
    EXPECT_FALSE(conversion.exists("GECHO/RIDARUZU.$$$")) << c.what;
    EXPECT_FALSE(conversion.exists("GECHO/RIDARUZU.BAK")) << c.what;
  }
}

}  // namespace
}  // namespace tolvex::test
