#include "convert/batch_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "convert/conversion_fixture.h"
#include "convert/texts.h"
#include "convert/unprivileged_run.h"
#include "support/tree_snapshot.h"

namespace tolvex::test {
namespace {

using key::kEnter;
using key::kF2;
using key::kSpace;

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
  EXPECT_EQ(conversion.batchFile(), batchFileWith({"ZELCONV 7 C:\\FIDO\\JAM\\FIDOSYS"}));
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

// RIDARUZU.BAT holds this run's line alone; the earlier one's line, not
// carried out yet, goes to RIDARUZU.BAK, a batch file of the same form.
TEST(BatchFile, AnEarlierBatchFileIsReplacedAndItsLinesKeptInBak) {
  ConversionWorld conversion;
  conversion.writeSetup({hudsonArea("ALPHA", 3)});
  const std::string earlier = "@ECHO OFF\r\nZELCONV 2 C:\\JAM\\EARLIER";
  conversion.world.root.writeFile(kBatchFile, earlier);
  ASSERT_EQ(conversion.run({kSpace, kEnter}), 0);
  EXPECT_EQ(conversion.batchFile(), batchFileWith({"ZELCONV 3 C:\\FIDO\\JAM\\ALPHA"}));
  EXPECT_EQ(conversion.world.root.readFile("GECHO/RIDARUZU.BAK"),
            batchFileWith({"ZELCONV 2 C:\\JAM\\EARLIER"}));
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

// A shared directory with the sticky bit (as /tmp), which keeps every
// user's files from the others: another user's RIDARUZU.BAT, writable as it
// may be, cannot be replaced, and the run ends before AREAFILE.BAK or
// RIDARUZU.BAK changes.
TEST(AsUnprivilegedUser, AnotherUsersBatchFileInAStickyDirectoryIsRefusedFirst) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make another user's file";
  ConversionWorld conversion;
  conversion.writeSetup(numberedHudsonAreas(2));
  const TempDir& root = conversion.world.root;
  root.writeFile(kBatchFile, "@ECHO OFF\r\nZELCONV 9 C:\\JAM\\ROOTS");
  root.writeFile("GECHO/RIDARUZU.BAK", "@ECHO OFF\r\nZELCONV 8 C:\\JAM\\EARLIER");
  root.writeFile("GECHO/AREAFILE.BAK", "old backup");
  TreeSnapshot before;
  const auto result = runUnprivileged(conversion, {kF2, kEnter}, [&] {
    // The directory and the batch file are root's; everything else is the
    // user's own.
    ASSERT_EQ(::chown(root.at("GECHO").c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(root.at("GECHO").c_str(), 01777), 0);
    ASSERT_EQ(::chown(root.at(kBatchFile).c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(root.at(kBatchFile).c_str(), 0666), 0);
    before = snapshotTree(root.path());
  });
  if (!result) GTEST_SKIP() << "no unprivileged user 65534 can be had here";
  EXPECT_EQ(result->exitCode, 9) << result->standardError;
  EXPECT_EQ(result->standardError, "\r\nUnable to create ZUDAZORO.BAT");
  EXPECT_TRUE(changedEntries(before, snapshotTree(root.path())).empty());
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

// The disk changes of a whole conversion of every area, without faults,
// started in a directory of drive C:.
std::vector<DiskChange> conversionDiskChanges(const std::string& earlierBatch = "",
                                              const std::string& currentDirectory = "GECHO") {
  ConversionWorld conversion({}, currentDirectory);
  conversion.writeSetup(kFaultAreas);
  if (!earlierBatch.empty()) {
    conversion.world.root.writeFile(currentDirectory + "/RIDARUZU.BAT", earlierBatch);
  }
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

// Every file is staged and flushed before any name changes; the names change
// backup first, batch file last, and the directories of both are flushed
// before the first record is written: started in the GEcho directory, and
// apart from it (GE set), where the batch files' directory and the backup's
// are two, each with a flush of its own.
TEST(NothingLost, BatchFileAndBackupReachTheDiskBeforeAnyRecordChanges) {
  for (const std::string currentDirectory : {"GECHO", "WORK"}) {
    const std::string what = "started in " + currentDirectory;
    const std::string batchDirectory = "/" + currentDirectory;
    const std::vector<DiskChange> changes = conversionDiskChanges("@ECHO OFF", currentDirectory);
    const auto tempWritten = lastChange(changes, CallKind::write, batchDirectory + "/RIDARUZU.$$$");
    const auto tempSynced = firstChange(changes, CallKind::sync, batchDirectory + "/RIDARUZU.$$$");
    const auto keptSynced = firstChange(changes, CallKind::sync, batchDirectory + "/RIDARUZU.BK$");
    const auto backupSynced = firstChange(changes, CallKind::sync, "/GECHO/AREAFILE.BK$");
    const auto backupRenamed = firstChange(changes, CallKind::rename, "/GECHO/AREAFILE.BK$");
    const auto keptRenamed =
        firstChange(changes, CallKind::rename, batchDirectory + "/RIDARUZU.BK$");
    const auto renamed = firstChange(changes, CallKind::rename, batchDirectory + "/RIDARUZU.$$$");
    const auto gechoSynced = lastChange(changes, CallKind::sync, "/GECHO");
    const auto batchDirectorySynced = lastChange(changes, CallKind::sync, batchDirectory);
    const auto firstRecordWrite = firstChange(changes, CallKind::write, "/AREAFILE.GE");
    const auto lastRecordWrite = lastChange(changes, CallKind::write, "/AREAFILE.GE");
    const auto areaFileSynced = lastChange(changes, CallKind::sync, "/AREAFILE.GE");

    ASSERT_GE(tempWritten, 0) << what;
    EXPECT_LT(tempWritten, tempSynced) << what;
    EXPECT_LT(tempSynced, keptSynced) << what;
    EXPECT_LT(keptSynced, backupSynced) << what;
    EXPECT_LT(backupSynced, backupRenamed) << what;
    EXPECT_TRUE(endsWith(changes[backupRenamed].targetPath, "/GECHO/AREAFILE.BAK")) << what;
    EXPECT_LT(backupRenamed, keptRenamed) << what;
    EXPECT_TRUE(endsWith(changes[keptRenamed].targetPath, batchDirectory + "/RIDARUZU.BAK"))
        << what;
    EXPECT_LT(keptRenamed, renamed) << what;
    EXPECT_TRUE(endsWith(changes[renamed].targetPath, batchDirectory + "/RIDARUZU.BAT")) << what;
    EXPECT_LT(renamed, gechoSynced) << what;
    EXPECT_LT(renamed, batchDirectorySynced) << what;
    EXPECT_LT(gechoSynced, firstRecordWrite) << what;
    EXPECT_LT(batchDirectorySynced, firstRecordWrite) << what;
    // One positioned write per record, of its changed span (path to type),
    // then the flush.
    ConversionWorld layout;
    layout.writeSetup(kFaultAreas);
    ASSERT_EQ(lastRecordWrite - firstRecordWrite, 2) << what;
    for (std::size_t i = 0; i < layout.offsets.size(); ++i) {
      const DiskChange& write = changes[firstRecordWrite + static_cast<std::ptrdiff_t>(i)];
      EXPECT_EQ(write.position, layout.offsets[i] + 112) << what << ": " << i;
      EXPECT_EQ(write.bytes, 242u + 1 - 112) << what << ": " << i;
    }
    EXPECT_LT(lastRecordWrite, areaFileSynced) << what;
  }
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
  EXPECT_EQ(conversion.world.program->gechoFiles.areaFileOpen, false);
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

// GEcho's setup saves AREAFILE.GE by rename, or the file is cut short, after
// the check that follows Enter: while the batch file is staged, or while the
// backup is copied. The check before the first name changes sees it; the run
// ends with exit 8, no record is written (into the old, unlinked file or
// past the new end) and the earlier files are as they were.
TEST(NothingLost, AnAreaFileReplacedOrCutAfterTheCheckIsNotWritten) {
  struct Change {
    const char* what;
    std::function<void(const ConversionWorld&)> make;
  };
  const Change changes[] = {
      {"saved by rename",
       [](const ConversionWorld& c) {
         c.world.root.writeFile("GECHO/AREAFILE.NEW", c.original);
         ASSERT_EQ(::rename(c.world.root.at("GECHO/AREAFILE.NEW").c_str(),
                            c.world.root.at(kAreaFile).c_str()),
                   0);
       }},
      {"cut short",
       [](const ConversionWorld& c) {
         const auto stride = static_cast<off_t>(c.offsets[1] - c.offsets[0]);
         ASSERT_EQ(::truncate(c.world.root.at(kAreaFile).c_str(),
                              static_cast<off_t>(c.original.size()) - stride),
                   0);
       }},
  };
  const std::vector<DiskChange> dryRun = conversionDiskChanges("@ECHO OFF");
  const auto syncNumber = [&](const std::string& pathEnd) {
    int number = 0;
    for (const DiskChange& change : dryRun) {
      if (change.kind != CallKind::sync) continue;
      ++number;
      if (endsWith(change.path, pathEnd)) return number;
    }
    return -1;
  };
  const std::pair<const char*, int> moments[] = {
      {"when the batch file is flushed", syncNumber("/RIDARUZU.$$$")},
      {"when the backup is flushed", syncNumber("/AREAFILE.BK$")}};
  const std::pair<const char*, const char*> earlierFiles[] = {
      {"GECHO/RIDARUZU.BAT", "@ECHO OFF"},
      {"GECHO/RIDARUZU.BAK", "@ECHO OFF\r\nZELCONV 2 C:\\OLD\\JAM\\EARLIER"},
      {"GECHO/AREAFILE.BAK", "an earlier backup"}};
  for (const Change& change : changes) {
    for (const auto& [moment, sync] : moments) {
      const std::string what = std::string(change.what) + " " + moment;
      ASSERT_GT(sync, 0) << what;
      ConversionWorld conversion;
      conversion.writeSetup(kFaultAreas);
      for (const auto& [path, bytes] : earlierFiles) conversion.world.root.writeFile(path, bytes);
      conversion.useFaultyHost().atCall(CallKind::sync, sync, [&] { change.make(conversion); });
      EXPECT_EQ(conversion.run({kF2, kEnter}), 8) << what;
      EXPECT_EQ(conversion.world.standardError.text(),
                "\r\nAREAFILE.GE has changed since it was read, nothing converted")
          << what;
      EXPECT_EQ(conversion.areaFile(), conversion.original.substr(0, conversion.areaFile().size()))
          << what;
      for (const auto& [path, bytes] : earlierFiles) {
        EXPECT_EQ(conversion.world.root.readFile(path), bytes) << what << ": " << path;
      }
      for (const char* temporary : kTemporaries) {
        EXPECT_FALSE(conversion.exists(temporary)) << what << ": " << temporary;
      }
    }
  }
}

// Another run that is writing a temporary file holds its lock (here the
// test holds it, on a file of the user's own): the file is no leftover, so
// the run ends with exit 8, the file and every earlier one as they were. The
// same file without the lock is a leftover, and replaced.
TEST(NothingLost, ATemporaryFileAnotherRunIsWritingIsLeftAlone) {
  struct Case {
    const char* temporary;
    const char* message;
  };
  const Case cases[] = {
      {"RIDARUZU.$$$", "Another run is writing RIDARUZU.$$$, nothing converted"},
      {"RIDARUZU.BK$", "Another run is writing RIDARUZU.BK$, nothing converted"},
      {"AREAFILE.BK$", "Another run is writing \\GECHO\\AREAFILE.BK$, nothing converted"},
  };
  const std::string earlierBatch = "@ECHO OFF\r\nZELCONV 2 C:\\JAM\\EARLIER";
  const std::string othersBytes = "another run's file, half written";
  for (const Case& c : cases) {
    for (const bool held : {true, false}) {
      const std::string what = std::string(c.temporary) + (held ? " held" : " left over");
      ConversionWorld conversion;
      conversion.writeSetup(kFaultAreas);
      conversion.world.root.writeFile(kBatchFile, earlierBatch);
      const std::string temporary = std::string("GECHO/") + c.temporary;
      conversion.world.root.writeFile(temporary, othersBytes);
      const int other = ::open(conversion.world.root.at(temporary).c_str(), O_RDONLY);
      ASSERT_GE(other, 0) << what;
      if (held) {
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << what;
      }
      const int exitCode = conversion.run({kF2, kEnter});
      ::close(other);
      if (held) {
        EXPECT_EQ(exitCode, 8) << what;
        EXPECT_EQ(conversion.world.standardError.text(), std::string("\r\n") + c.message) << what;
        EXPECT_EQ(conversion.world.root.readFile(temporary), othersBytes) << what;
        EXPECT_EQ(conversion.areaFile(), conversion.original) << what;
        EXPECT_EQ(conversion.batchFile(), earlierBatch) << what;
        EXPECT_FALSE(conversion.exists("GECHO/RIDARUZU.BAK")) << what;
        EXPECT_FALSE(conversion.exists("GECHO/AREAFILE.BAK")) << what;
      } else {
        EXPECT_EQ(exitCode, 0) << what << ": " << conversion.world.standardError.text();
        EXPECT_FALSE(conversion.exists(temporary)) << what;
        EXPECT_EQ(expectConverterLines(what, conversion.original, conversion.areaFile(),
                                       conversion.batchFile(), {.everyLineConverted = true}),
                  3)
            << what;
      }
    }
  }
}

/// A file of the user's own under each temporary name, as a run that ended
/// without cleaning up leaves one (or as the user may make one).
const std::pair<const char*, const char*> kLeftovers[] = {
    {"GECHO/RIDARUZU.$$$", "mine"},
    {"GECHO/RIDARUZU.BK$", "mine too"},
    {"GECHO/AREAFILE.BK$", "and mine"},
    {"GECHO/RIDARUZU.$1$", "a run's that ended while it kept the first"},
};

// A leftover stays byte for byte until a run is sure to convert: whatever
// ends the run with "nothing converted" leaves the whole tree as it was. A
// run that converts removes the leftovers, those under the second temporary
// names among them, and leaves no file under a second name.
TEST(NothingLost, LeftoverTemporariesStayUntilARunConverts) {
  struct Case {
    const char* what;
    std::function<void(ConversionWorld&)> arrange;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {"AREAFILE.BAK a directory",
       [](ConversionWorld& c) { c.world.root.makeDirectory("GECHO/AREAFILE.BAK"); }, 8,
       "Unable to back up AREAFILE.GE, nothing converted"},
      {"AREAFILE.GE changed while the backup is staged",
       [](ConversionWorld& c) {
         // The third flush is the backup's, after the two batch files'.
         c.useFaultyHost().atCall(CallKind::sync, 3, [&c] {
           std::string changed = c.original;
           changed[c.offsets[0] + 224] = 99;
           c.world.root.writeFile(kAreaFile, changed);
         });
       },
       8, "AREAFILE.GE has changed since it was read, nothing converted"},
      {"a full disk",
       [](ConversionWorld& c) {
         c.useFaultyHost().addFault({CallKind::write, 1, true, ENOSPC, {}, {}});
       },
       9, "Unable to create ZUDAZORO.BAT"},
      {"a disk that fills at the backup",
       [](ConversionWorld& c) {
         c.useFaultyHost().addFault({CallKind::write, 3, true, ENOSPC, {}, {}});
       },
       8, "Unable to back up AREAFILE.GE, nothing converted"},
      {"nothing in the way", [](ConversionWorld&) {}, 0, ""},
  };
  for (const Case& c : cases) {
    ConversionWorld conversion;
    conversion.writeSetup(kFaultAreas);
    conversion.world.root.writeFile(kBatchFile, "@ECHO OFF\r\nZELCONV 2 C:\\JAM\\EARLIER");
    for (const auto& [path, bytes] : kLeftovers) conversion.world.root.writeFile(path, bytes);
    c.arrange(conversion);
    const auto before = snapshotTree(conversion.world.root.path());
    EXPECT_EQ(conversion.run({kF2, kEnter}), c.exitCode) << c.what;
    if (c.exitCode != 0) {
      EXPECT_EQ(conversion.world.standardError.text(), std::string("\r\n") + c.message) << c.what;
      const auto after = snapshotTree(conversion.world.root.path());
      for (const std::string& changed : changedEntries(before, after)) {
        // Only the other program's change to AREAFILE.GE is there.
        if (changed == kAreaFile && conversion.areaFile() != conversion.original) continue;
        ADD_FAILURE() << c.what << ": " << changed << " changed";
      }
      continue;
    }
    EXPECT_EQ(expectConverterLines(c.what, conversion.original, conversion.areaFile(),
                                   conversion.batchFile(), {.everyLineConverted = true}),
              3);
    for (const char* name : {"RIDARUZU.$$$", "RIDARUZU.$1$", "RIDARUZU.$2$", "RIDARUZU.BK$",
                             "RIDARUZU.B1$", "AREAFILE.BK$", "AREAFILE.B1$"}) {
      EXPECT_FALSE(conversion.exists(std::string("GECHO/") + name)) << c.what << ": " << name;
    }
  }
}

// A file system that keeps no locks (NFS without its lock service answers
// ENOLCK, others EOPNOTSUPP or ENOSYS), at each lock a run takes: that of
// AREAFILE.GE, of a leftover it keeps and of each file it makes. Without
// the lock no other run could tell the file from a leftover, so nothing is
// written unlocked: the run ends with exit 8, saying why, and the tree is as
// it was.
TEST(NothingLost, AFileSystemWithoutLocksEndsTheRunWithNothingChanged) {
  const auto arrange = [](ConversionWorld& c) {
    c.writeSetup(kFaultAreas);
    c.world.root.writeFile(kBatchFile, "@ECHO OFF\r\nZELCONV 2 C:\\JAM\\EARLIER");
    c.world.root.writeFile(kLeftovers[0].first, kLeftovers[0].second);
  };
  ConversionWorld dryRun;
  arrange(dryRun);
  FaultyFileSystem& counter = dryRun.useFaultyHost();
  ASSERT_EQ(dryRun.run({kF2, kEnter}), 0) << dryRun.world.standardError.text();
  // The flocks of AREAFILE.GE, of the leftover and of the three files made;
  // the lock of AREAFILE.GE that other programs meet.
  ASSERT_GE(counter.callCount(CallKind::lock), 5);
  ASSERT_EQ(counter.callCount(CallKind::lockRange), 1);
  std::vector<std::pair<CallKind, int>> lockCalls;
  for (const CallKind kind : {CallKind::lock, CallKind::lockRange}) {
    for (int k = 1; k <= counter.callCount(kind); ++k) lockCalls.emplace_back(kind, k);
  }
  for (const auto& [kind, k] : lockCalls) {
    for (const int error : {ENOLCK, EOPNOTSUPP, ENOSYS}) {
      const std::string what = std::string(callKindName(kind)) + " " + std::to_string(k) +
                               " refused with " + std::to_string(error);
      ConversionWorld conversion;
      arrange(conversion);
      conversion.useFaultyHost().failCall(kind, k, error);
      const auto before = snapshotTree(conversion.world.root.path());
      EXPECT_EQ(conversion.run({kF2, kEnter}), 8) << what;
      const std::string message = conversion.world.standardError.text();
      EXPECT_TRUE(message.starts_with("\r\nUnable to lock ")) << what << ": " << message;
      EXPECT_NE(message.find(", nothing converted: its file system keeps no locks."),
                std::string::npos)
          << what << ": " << message;
      EXPECT_TRUE(changedEntries(before, snapshotTree(conversion.world.root.path())).empty())
          << what;
    }
  }
}

// A RIDARUZU.BAT written while the operator sat at the screen (a second run,
// a copy put back) is an earlier run's record too: its line is kept in
// RIDARUZU.BAK.
TEST(NothingLost, ABatchFileWrittenDuringTheScreenIsKeptAsBak) {
  ConversionWorld conversion;
  conversion.writeSetup({hudsonArea("ALPHA", 3)});
  const std::string earlier = "@ECHO OFF\r\nZELCONV 2 C:\\JAM\\EARLIER";
  ASSERT_EQ(conversion.runPhases({kSpace, kEnter},
                                 [&] { conversion.world.root.writeFile(kBatchFile, earlier); }),
            0)
      << conversion.world.standardError.text();
  EXPECT_EQ(conversion.batchFile(), batchFileWith({"ZELCONV 3 C:\\FIDO\\JAM\\ALPHA"}));
  EXPECT_EQ(conversion.world.root.readFile("GECHO/RIDARUZU.BAK"),
            batchFileWith({"ZELCONV 2 C:\\JAM\\EARLIER"}));
}

// Another setup sharing the JAM base directory makes bases while the
// operator sits at the screen, under a derived name and under one typed at
// F3: at Enter each tagged area whose base files exist now gets a fresh name
// of its own before anything is written; an untagged area is left alone.
TEST(NothingLost, AJamBaseThatAppearedDuringTheScreenIsNotHandedOut) {
  ConversionWorld conversion;
  conversion.writeSetup(numberedHudsonAreas(3));
  ScriptedTerminal& terminal = conversion.world.terminal;
  terminal.pushKey(key::kF3);
  terminal.pushText("C:\\FIDO\\JAM\\MYOWNBAS");
  terminal.pushKeys({kEnter, kSpace, kSpace});
  const std::vector<std::string> appeared = {"FIDO/JAM/MYOWNBAS.JDX", "FIDO/JAM/ALPHA02.JHR",
                                             "FIDO/JAM/ALPHA03.JLR"};
  ASSERT_EQ(conversion.runPhases({kEnter},
                                 [&] {
                                   for (const std::string& file : appeared) {
                                     conversion.world.root.writeFile(file, "another setup's");
                                   }
                                 }),
            0)
      << conversion.world.standardError.text();
  const std::vector<std::string> lines = converterLinesOf(conversion.batchFile());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(expectConverterLines("fresh names", conversion.original, conversion.areaFile(),
                                 conversion.batchFile(), {.everyLineConverted = true}),
            2);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("MYOWNBAS"), std::string::npos) << line;
    EXPECT_EQ(line.find("ALPHA02"), std::string::npos) << line;
    EXPECT_TRUE(line.starts_with("ZELCONV 1 C:\\FIDO\\JAM\\") ||
                line.starts_with("ZELCONV 2 C:\\FIDO\\JAM\\"))
        << line;
  }
  // Nothing new in the JAM base directory: the fresh names were probed and
  // their probes removed.
  std::vector<std::string> inJam;
  for (const auto& entry :
       std::filesystem::directory_iterator(conversion.world.root.at("FIDO/JAM"))) {
    inJam.push_back("FIDO/JAM/" + entry.path().filename().string());
  }
  std::sort(inJam.begin(), inJam.end());
  std::vector<std::string> expected = appeared;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(inJam, expected);
}

// DOS positions a file by 32 signed bits: an area file of more than 2 GiB
// (here sparse, its areas beyond the first a huge connection block each)
// ends the run at once with exit 7, saying so, instead of failing to seek
// after Enter.
TEST(NothingLost, AnAreaFileOfMoreThanTwoGibibytesEndsTheRunAtOnce) {
  ConversionWorld conversion;
  AreaFileBuilder builder;
  builder.recordSize(244).connectionCount(65535);
  builder.add(hudsonArea("ALPHA", 3));
  conversion.writeSetup(builder);
  const std::uint64_t stride = 244 + 9 * 65535;
  const std::uint64_t blocks = (std::uint64_t{1} << 31) / stride + 1;
  ASSERT_EQ(::truncate(conversion.world.root.at(kAreaFile).c_str(),
                       static_cast<off_t>(6 + blocks * stride)),
            0);
  EXPECT_EQ(conversion.run({kSpace, kEnter}), 7);
  EXPECT_EQ(conversion.world.standardError.text(),
            "\r\nAREAFILE.GE is too large (more than 2 GiB) !");
  EXPECT_FALSE(conversion.exists(kBatchFile));
  EXPECT_FALSE(conversion.exists("GECHO/AREAFILE.BAK"));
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
// rewrite is complete and the closing hints are out; then the run ends as
// the signal asks, saying so, with the code of a conversion asked to end.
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
    EXPECT_EQ(conversion.run({kF2, kEnter}), convert_exit::kConvertedThenAskedToEnd)
        << "write " << k;
    EXPECT_NE(conversion.world.standardOutput.text().find("and run RIDARUZU.BAT"),
              std::string::npos)
        << "write " << k;
    EXPECT_EQ(conversion.world.standardError.text(),
              "\r\nThe run was asked to end (SIGTERM) while it converted: the conversion is "
              "complete.")
        << "write " << k;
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
