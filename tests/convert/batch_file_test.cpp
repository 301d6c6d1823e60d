#include "convert/batch_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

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

// The batch file writer leaves the new batch file under its temporary name
// and changes no record; the commit gives it its name and rewrites them.
TEST(BatchFile, TheWriterStagesTheBatchFileAndTheCommitConverts) {
  ConversionWorld conversion;
  conversion.writeSetup(numberedHudsonAreas(2));
  const std::string earlier = "@ECHO OFF";
  conversion.world.root.writeFile(kBatchFile, earlier);
  ASSERT_EQ(conversion.runPhases({kF2, kEnter}, {},
                                 [&] {
                                   EXPECT_EQ(conversion.areaFile(), conversion.original);
                                   EXPECT_EQ(conversion.batchFile(), earlier);
                                   EXPECT_TRUE(conversion.exists("GECHO/RIDARUZU.$$$"));
                                 }),
            0)
      << conversion.world.standardError.text();
  EXPECT_NE(conversion.areaFile(), conversion.original);
  EXPECT_NE(conversion.batchFile().find("ZELCONV 2 C:\\FIDO\\JAM\\ALPHA02"), std::string::npos);
  EXPECT_FALSE(conversion.exists("GECHO/RIDARUZU.$$$"));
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

// --- Nothing lost: the order of the disk changes and what every fault leaves.

const std::vector<AreaSpec> kFaultAreas = {hudsonArea("ALPHA", 5), hudsonArea("BETA", 6),
                                           hudsonArea("GAMMA", 7)};
const std::vector<std::string> kFaultLines = {"ZELCONV 5 C:\\FIDO\\JAM\\ALPHA",
                                              "ZELCONV 6 C:\\FIDO\\JAM\\BETA",
                                              "ZELCONV 7 C:\\FIDO\\JAM\\GAMMA"};

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The disk changes of a whole conversion of every area, without faults.
std::vector<DiskChange> conversionDiskChanges(const std::string& earlierBatch = "") {
  ConversionWorld conversion;
  conversion.writeSetup(kFaultAreas);
  if (!earlierBatch.empty()) conversion.world.root.writeFile(kBatchFile, earlierBatch);
  FaultyFileSystem& faulty = conversion.useFaultyHost();
  EXPECT_EQ(conversion.run({kF2, kEnter}), 0) << conversion.world.standardError.text();
  return faulty.diskChanges();
}

// The position in the log of the first (or last) change of a kind on a path.
std::ptrdiff_t firstChange(const std::vector<DiskChange>& changes, CallKind kind,
                           const std::string& pathEnd) {
  const auto it = std::find_if(changes.begin(), changes.end(), [&](const DiskChange& change) {
    return change.kind == kind && endsWith(change.path, pathEnd);
  });
  return it == changes.end() ? -1 : it - changes.begin();
}
std::ptrdiff_t lastChange(const std::vector<DiskChange>& changes, CallKind kind,
                          const std::string& pathEnd) {
  const auto it = std::find_if(changes.rbegin(), changes.rend(), [&](const DiskChange& change) {
    return change.kind == kind && endsWith(change.path, pathEnd);
  });
  return it == changes.rend() ? -1 : changes.rend() - it - 1;
}

TEST(NothingLost, BatchFileAndBackupReachTheDiskBeforeAnyRecordChanges) {
  const std::vector<DiskChange> changes = conversionDiskChanges("@ECHO OFF");
  const auto tempWritten = lastChange(changes, CallKind::write, "/RIDARUZU.$$$");
  const auto tempSynced = firstChange(changes, CallKind::sync, "/RIDARUZU.$$$");
  const auto backupSynced = firstChange(changes, CallKind::sync, "/AREAFILE.BAK");
  const auto keptSynced = firstChange(changes, CallKind::sync, "/RIDARUZU.BAK");
  const auto renamed = firstChange(changes, CallKind::rename, "/RIDARUZU.$$$");
  const auto directorySynced = lastChange(changes, CallKind::sync, "/GECHO");
  const auto firstRecordWrite = firstChange(changes, CallKind::write, "/AREAFILE.GE");
  const auto lastRecordWrite = lastChange(changes, CallKind::write, "/AREAFILE.GE");
  const auto areaFileSynced = lastChange(changes, CallKind::sync, "/AREAFILE.GE");

  ASSERT_GE(tempWritten, 0);
  EXPECT_LT(tempWritten, tempSynced);
  EXPECT_LT(tempSynced, backupSynced);
  EXPECT_LT(backupSynced, keptSynced);
  EXPECT_LT(keptSynced, renamed);
  EXPECT_TRUE(endsWith(changes[renamed].targetPath, "/RIDARUZU.BAT"));
  EXPECT_LT(renamed, directorySynced);
  EXPECT_LT(directorySynced, firstRecordWrite);
  // Nine writes: three fields of three records, then the flush.
  EXPECT_EQ(lastRecordWrite - firstRecordWrite, 8);
  EXPECT_LT(lastRecordWrite, areaFileSynced);
}

// Every write, flush, rename, open, read and seek of a whole conversion fails in turn,
// refused or short. Whatever the failure, no converted record is left
// without its converter line: either AREAFILE.GE is as it was, or
// RIDARUZU.BAT holds the line of every converted record and AREAFILE.BAK the
// file as it was. (A refused probe in the JAM base directory only gives an
// area a name of the file system's choosing.)
TEST(NothingLost, AFaultAtEveryCallLeavesEveryConverterLine) {
  struct FaultKind {
    CallKind kind;
    bool shortWrite;
  };
  const FaultKind kinds[] = {{CallKind::write, false}, {CallKind::write, true},
                             {CallKind::sync, false},  {CallKind::rename, false},
                             {CallKind::open, false},  {CallKind::read, false},
                             {CallKind::seek, false}};
  ConversionWorld dryRun;
  dryRun.writeSetup(kFaultAreas);
  FaultyFileSystem& counter = dryRun.useFaultyHost();
  ASSERT_EQ(dryRun.run({kF2, kEnter}), 0);

  int recordFaults = 0;
  for (const FaultKind& faultKind : kinds) {
    const int calls = counter.callCount(faultKind.kind);
    for (int k = 1; k <= calls; ++k) {
      ConversionWorld conversion;
      conversion.writeSetup(kFaultAreas);
      FaultyFileSystem& faulty = conversion.useFaultyHost();
      if (faultKind.shortWrite) {
        faulty.shortWrite(k, 1);
      } else {
        faulty.failCall(faultKind.kind, k, faultKind.kind == CallKind::open ? EACCES : EIO);
      }
      const int exitCode = conversion.run({kF2, kEnter});
      const std::string what = std::string(callKindName(faultKind.kind)) + " " + std::to_string(k) +
                               (faultKind.shortWrite ? " short" : "");
      const std::string after = conversion.areaFile();
      EXPECT_EQ(after.size(), conversion.original.size()) << what;
      EXPECT_FALSE(conversion.exists("GECHO/RIDARUZU.$$$")) << what;
      if (after == conversion.original) continue;

      // A record whose board or type changed has its path written too (the
      // path goes first), and needs its converter line: old board, new path.
      EXPECT_TRUE(exitCode == 0 || exitCode == 254) << what << ": exit " << exitCode;
      if (exitCode == 254) ++recordFaults;
      const std::string batch = conversion.batchFile();
      const std::string& before = conversion.original;
      for (std::uint32_t offset : conversion.offsets) {
        const bool converted = wordIn(after, offset + 224) != wordIn(before, offset + 224) ||
                               after[offset + 242] != before[offset + 242];
        if (!converted) continue;
        const std::string path =
            after.substr(offset + 112, after.find('\0', offset + 112) - offset - 112);
        const std::string line =
            "ZELCONV " + std::to_string(wordIn(before, offset + 224)) + " " + path;
        EXPECT_NE(batch.find("\r\n" + line + "\r\n"), std::string::npos) << what << ": " << line;
      }
      EXPECT_EQ(conversion.world.root.readFile("GECHO/AREAFILE.BAK"), before) << what;
    }
  }
  // The record writes and the final flush did fail in turn.
  EXPECT_GE(recordFaults, 9);
}

TEST(NothingLost, AFailedRecordWriteEndsWithTheFailureText) {
  ConversionWorld conversion;
  conversion.writeSetup(kFaultAreas);
  FaultyFileSystem& faulty = conversion.useFaultyHost();
  // Writes 1 and 2 are the batch file and the backup; write 3 is the first
  // record's path.
  faulty.failCall(CallKind::write, 3, ENOSPC);
  EXPECT_EQ(conversion.run({kF2, kEnter}), 254);
  EXPECT_EQ(conversion.world.standardError.text(), "\r\nWrite fault.");
  EXPECT_EQ(conversion.world.program->vars.areaFileOpen, false);
}

TEST(NothingLost, ABatchFileThatCannotBeWrittenLeavesTheAreaFileUnchanged) {
  struct Case {
    const char* what;
    CallKind kind;
    int error;
  };
  // The first write and the first flush of the run are the batch file's.
  const Case cases[] = {{"full disk", CallKind::write, ENOSPC},
                        {"failing flush", CallKind::sync, EIO}};
  for (const Case& c : cases) {
    ConversionWorld conversion;
    conversion.writeSetup(kFaultAreas);
    conversion.useFaultyHost().failCall(c.kind, 1, c.error);
    EXPECT_EQ(conversion.run({kF2, kEnter}), 9) << c.what;
    EXPECT_EQ(conversion.world.standardError.text(), "\r\nUnable to create ZUDAZORO.BAT") << c.what;
    EXPECT_EQ(conversion.areaFile(), conversion.original) << c.what;
    EXPECT_FALSE(conversion.exists(kBatchFile)) << c.what;
    EXPECT_FALSE(conversion.exists("GECHO/RIDARUZU.$$$")) << c.what;
    EXPECT_FALSE(conversion.exists("GECHO/AREAFILE.BAK")) << c.what;
  }
}

TEST(NothingLost, AFailedBackupEndsBeforeAnythingIsConverted) {
  ConversionWorld conversion;
  conversion.writeSetup(kFaultAreas);
  // Write 1 is the batch file, write 2 the copy of the area file.
  conversion.useFaultyHost().failCall(CallKind::write, 2, ENOSPC);
  EXPECT_EQ(conversion.run({kF2, kEnter}), 8);
  EXPECT_EQ(conversion.world.standardError.text(),
            "\r\nUnable to back up AREAFILE.GE, nothing converted");
  EXPECT_EQ(conversion.areaFile(), conversion.original);
  for (const char* name : {"GECHO/RIDARUZU.BAT", "GECHO/RIDARUZU.$$$", "GECHO/AREAFILE.BAK"}) {
    EXPECT_FALSE(conversion.exists(name)) << name;
  }
}

// GEcho or its setup may change AREAFILE.GE while the operator sits at the
// selection screen: the stale offsets must not be written.
// GEcho or its setup may change AREAFILE.GE while the operator chooses. A
// change to any area counts, tagged or not: a board or a JAM base given
// meanwhile to an untagged area would otherwise be handed out a second time.
TEST(NothingLost, AnAreaFileChangedSinceItWasReadIsNotWritten) {
  struct Case {
    const char* what;
    std::function<void(std::string&, const std::vector<std::uint32_t>&)> change;
  };
  // ALPHA and BETA are tagged, GAMMA is not, OLD is a JAM area.
  const Case cases[] = {
      {"an area added", [](std::string& bytes, auto&) { bytes += std::string(244 + 27, 'x'); }},
      {"two areas swapped",
       [](std::string& bytes, const auto& offsets) {
         const std::size_t stride = offsets[1] - offsets[0];
         const std::string first = bytes.substr(offsets[0], stride);
         bytes.replace(offsets[0], stride, bytes.substr(offsets[1], stride));
         bytes.replace(offsets[1], stride, first);
       }},
      {"a tagged area made JAM",
       [](std::string& bytes, const auto& offsets) { bytes[offsets[1] + 242] = 3; }},
      {"a tagged area's board changed",
       [](std::string& bytes, const auto& offsets) { bytes[offsets[1] + 224] = 99; }},
      {"a tagged area removed",
       [](std::string& bytes, const auto& offsets) { bytes[offsets[0] + 227] |= 0x10; }},
      {"the header changed", [](std::string& bytes, auto&) { bytes[0] = 7; }},
      {"the JAM area given the next free board",
       [](std::string& bytes, const auto& offsets) {
         bytes[offsets[3] + 224] = static_cast<char>(201 & 0xFF);
         bytes[offsets[3] + 225] = 0;
       }},
      {"the untagged Hudson area made JAM in a tagged area's base",
       [](std::string& bytes, const auto& offsets) {
         const std::string path = "C:\\FIDO\\JAM\\ALPHA";
         bytes.replace(offsets[2] + 112, path.size() + 1, path + '\0');
         bytes[offsets[2] + 242] = 3;
       }},
  };
  for (const Case& c : cases) {
    ConversionWorld conversion;
    conversion.writeSetup({hudsonArea("ALPHA", 5), hudsonArea("BETA", 6), hudsonArea("GAMMA", 7),
                           jamArea("OLD", 150, "C:\\JAM\\OLD")});
    std::string changed = conversion.original;
    c.change(changed, conversion.offsets);
    const int exitCode = conversion.runPhases(
        {kSpace, kSpace, kEnter}, [&] { conversion.world.root.writeFile(kAreaFile, changed); });
    EXPECT_EQ(exitCode, 8) << c.what;
    EXPECT_EQ(conversion.world.standardError.text(),
              "\r\nAREAFILE.GE has changed since it was read, nothing converted")
        << c.what;
    EXPECT_EQ(conversion.areaFile(), changed) << c.what;
    EXPECT_FALSE(conversion.exists(kBatchFile)) << c.what;
    EXPECT_FALSE(conversion.exists("GECHO/AREAFILE.BAK")) << c.what;
  }
}

// A RIDARUZU.BAT written while the operator sat at the screen (a second run,
// a copy put back) is an earlier run's record too: it is kept as RIDARUZU.BAK.
TEST(NothingLost, ABatchFileWrittenDuringTheScreenIsKeptAsBak) {
  ConversionWorld conversion;
  conversion.writeSetup({hudsonArea("ALPHA", 3)});
  const std::string earlier = "@ECHO OFF\r\nZELCONV 2 C:\\JAM\\EARLIER";
  ASSERT_EQ(conversion.runPhases({kSpace, kEnter},
                                 [&] { conversion.world.root.writeFile(kBatchFile, earlier); }),
            0)
      << conversion.world.standardError.text();
  EXPECT_EQ(conversion.batchFile(), kHead + "ZELCONV 3 C:\\FIDO\\JAM\\ALPHA" + kTail);
  EXPECT_EQ(conversion.world.root.readFile("GECHO/RIDARUZU.BAK"), earlier);
}

// Started in a directory of its own, with GE naming the GEcho directory: the
// batch file goes to the current directory, whatever characters its host name
// holds.
TEST(NothingLost, ACurrentDirectoryWithoutADosNameStillTakesTheBatchFile) {
  WorldOptions options;
  options.currentDirectory = "WORK/\xE6\x97\xA5\xE6\x9C\xAC";  // Japanese, no code page 437 form
  options.environment = {"GE=C:\\GECHO"};
  TestWorld world(options);
  world.root.writeFile("GECHO/SETUP.GE", setupFileImage(2));
  world.root.writeFile("GECHO/AREAFILE.GE", AreaFileBuilder().add(hudsonArea("ALPHA", 3)).bytes());
  world.root.makeDirectory("FIDO/JAM");
  world.terminal.pushKeys({kSpace, kEnter});
  ASSERT_EQ(world.run({"C:\\FIDO\\JAM"}), 0) << world.standardError.text();
  const std::string batch = world.root.readFile(options.currentDirectory + "/RIDARUZU.BAT");
  EXPECT_NE(batch.find("ZELCONV 3 C:\\FIDO\\JAM\\ALPHA"), std::string::npos) << batch;
  EXPECT_NE(world.root.readFile("GECHO/AREAFILE.GE"), world.root.readFile("GECHO/AREAFILE.BAK"));
}

TEST(NothingLost, NoBoardNumbersPastTheLastOne) {
  ConversionWorld conversion;
  conversion.writeSetup({hudsonArea("ALPHA", 3), jamArea("TOP", 65535, "C:\\JAM\\TOP")});
  EXPECT_EQ(conversion.run({kSpace, kEnter}), 8);
  EXPECT_EQ(conversion.world.standardError.text(),
            "\r\nToo few free board numbers above 65535, nothing converted");
  EXPECT_EQ(conversion.areaFile(), conversion.original);
  EXPECT_FALSE(conversion.exists(kBatchFile));
}

// A signal that arrives while the records are rewritten waits until the
// rewrite is complete; then the run ends as the signal asks.
TEST(NothingLost, ASignalDuringTheRewriteWaitsUntilItIsComplete) {
  const std::vector<DiskChange> changes = conversionDiskChanges();
  const int writes =
      static_cast<int>(std::count_if(changes.begin(), changes.end(), [](const DiskChange& c) {
        return c.kind == CallKind::write;
      }));
  for (int k = 1; k <= writes; ++k) {
    ConversionWorld conversion;
    conversion.writeSetup(kFaultAreas);
    bool heldWhenDelivered = false;
    conversion.useFaultyHost().atCall(CallKind::write, k, [&] {
      heldWhenDelivered = conversion.world.terminal.signalsHeld();
      conversion.world.terminal.deliverSignal(SIGTERM);
    });
    EXPECT_EQ(conversion.run({kF2, kEnter}), 128 + SIGTERM) << "write " << k;
    EXPECT_TRUE(heldWhenDelivered) << "write " << k;
    const std::string after = conversion.areaFile();
    for (std::uint32_t offset : conversion.offsets) {
      EXPECT_EQ(after[offset + 242], 3) << "write " << k;
    }
    EXPECT_EQ(conversion.world.root.readFile("GECHO/AREAFILE.BAK"), conversion.original);
    EXPECT_NE(conversion.batchFile().find(kFaultLines.back()), std::string::npos);
    EXPECT_GE(conversion.world.terminal.stops(), 1);
  }
}

}  // namespace
}  // namespace tolvex::test
