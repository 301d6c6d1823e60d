// Faults of every kind at every point of a whole conversion: a call that
// fails, a disk that fails or fills from a call on, a short write, a signal,
// the process ending abruptly, real permissions and a real full disk, and
// signals at the selection screen of the real program. Whatever happens, no
// converted record is left without its converter line: AREAFILE.GE is as
// it was, or RIDARUZU.BAT holds the line of every converted record and
// AREAFILE.BAK the file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "convert/conversion_fixture.h"
#include "convert/unprivileged_run.h"
#include "support/child_process.h"
#include "support/pty_harness.h"
#include "support/tree_snapshot.h"

namespace tolvex::test {
namespace {

using key::kEnter;
using key::kF2;
using key::kSpace;

constexpr char kBatchEnd[] = "\r\n\r\nREM eof - ZUDAZORO.BAT";
constexpr char kBackup[] = "GECHO/AREAFILE.BAK";
constexpr int kAreaCount = 40;  // a batch file of more than one 1024-byte write

bool documentedExitCode(int code) {
  return (code >= 0 && code <= 9) || code == 254;
}

/// What a run that met a fault may leave besides the files it owns.
struct Leftovers {
  /// The temporary files, when the process ended without cleaning up or the
  /// disk refused to remove them.
  bool temporaries = false;
  /// The RIDARUZU.BAT that was there before the run.
  std::string earlierBatch;
  /// One record part-written by a write that stored only part of it.
  bool partWrittenRecord = false;
};

/// The files of the user's own under two of the temporary names, which a
/// run that converts nothing leaves as they are.
const std::pair<const char*, const char*> kLeftovers[] = {
    {"GECHO/RIDARUZU.$$$", "a leftover"},
    {"GECHO/AREAFILE.BK$", "another leftover"},
};

std::string leftoverIn(const std::string& temporary) {
  for (const auto& [path, bytes] : kLeftovers) {
    if (path == temporary) return bytes;
  }
  return "";
}

/// What every fault must leave: AREAFILE.GE as it was, or AREAFILE.BAK the
/// file as it was and RIDARUZU.BAT the line of every converted record. The
/// number of converted records.
int expectNothingLost(const std::string& what, const ConversionWorld& conversion,
                      const Leftovers& leftovers = {}) {
  const std::string& before = conversion.original;
  const std::string after = conversion.areaFile();
  for (const char* temporary : kTemporaries) {
    EXPECT_TRUE(leftovers.temporaries || !conversion.exists(temporary) ||
                conversion.world.root.readFile(temporary) == leftoverIn(temporary))
        << what << ": " << temporary;
  }
  for (const char* temporary : kSecondTemporaries) {
    EXPECT_TRUE(leftovers.temporaries || !conversion.exists(temporary))
        << what << ": " << temporary;
  }
  if (conversion.exists(kBatchFile) && conversion.batchFile() != leftovers.earlierBatch) {
    EXPECT_TRUE(conversion.batchFile().ends_with(kBatchEnd)) << what << ": a partial batch file";
  }
  if (after == before) return 0;
  EXPECT_EQ(conversion.world.root.readFile(kBackup), before) << what;
  return expectConverterLines(
      what, before, after, conversion.batchFile(),
      {.everyLineConverted = false, .partWrittenRecord = leftovers.partWrittenRecord});
}

/// The files an earlier run left: its batch file, the one before it and its
/// backup of AREAFILE.GE.
const std::pair<const char*, const char*> kEarlierFiles[] = {
    {"GECHO/RIDARUZU.BAT", "@ECHO OFF\r\nZELCONV 3 C:\\OLD\\JAM\\EARLIER\r\n"},
    {"GECHO/RIDARUZU.BAK", "@ECHO OFF\r\nZELCONV 2 C:\\OLD\\JAM\\EARLIEST\r\n"},
    {"GECHO/AREAFILE.BAK", "an earlier backup"},
};

void writeEarlierFiles(ConversionWorld& conversion) {
  for (const auto& [path, bytes] : kEarlierFiles) conversion.world.root.writeFile(path, bytes);
  for (const auto& [path, bytes] : kLeftovers) conversion.world.root.writeFile(path, bytes);
}

/// A run that ends with exit 8 or 9 converted nothing and leaves every
/// earlier file, leftovers included, as it was.
void expectEarlierFilesKept(const std::string& what, const ConversionWorld& conversion,
                            int exitCode) {
  if (exitCode != 8 && exitCode != 9) return;
  EXPECT_EQ(conversion.areaFile(), conversion.original) << what;
  for (const auto& files : {std::span<const std::pair<const char*, const char*>>(kEarlierFiles),
                            std::span<const std::pair<const char*, const char*>>(kLeftovers)}) {
    for (const auto& [path, bytes] : files) {
      EXPECT_EQ(conversion.world.root.readFile(path), bytes) << what << ": " << path;
    }
  }
}

/// The number of host calls of a whole conversion of every area, and of its
/// writes and opens.
struct CallCounts {
  int all = 0;
  int writes = 0;
  int opens = 0;
};

CallCounts conversionCalls(bool earlierFiles = false) {
  ConversionWorld dryRun;
  dryRun.writeSetup(numberedHudsonAreas(kAreaCount));
  if (earlierFiles) writeEarlierFiles(dryRun);
  FaultyFileSystem& counter = dryRun.useFaultyHost();
  EXPECT_EQ(dryRun.run({kF2, kEnter}), 0) << dryRun.world.standardError.text();
  EXPECT_EQ(expectNothingLost("the dry run", dryRun, {.earlierBatch = kEarlierFiles[0].second}),
            kAreaCount);
  return {counter.callCount(), counter.callCount(CallKind::write),
          counter.callCount(CallKind::open)};
}

// --- Through the file services' fault seam.

// With the files of an earlier run present, so that each is copied, kept or
// replaced on the way.
TEST(Faults, AFailingCallOrDiskAtEveryCallLosesNothing) {
  const CallCounts calls = conversionCalls(true);
  struct Variant {
    const char* name;
    std::function<void(FaultyFileSystem&, int)> apply;
    int count;
    bool diskGone = false;
    /// A write that stores part of a record may leave it part-written.
    bool partWrite = false;
  };
  const Variant variants[] = {
      {"call fails", [](FaultyFileSystem& f, int k) { f.failCall(k, EIO); }, calls.all},
      {"open refused", [](FaultyFileSystem& f, int k) { f.failCall(CallKind::open, k, EACCES); },
       calls.opens},
      {"disk gone from call",
       [](FaultyFileSystem& f, int k) {
         f.addFault({std::nullopt, k, true, EIO, {}, {}});
       },
       calls.all, true},
      {"disk full from write",
       [](FaultyFileSystem& f, int k) {
         f.addFault({CallKind::write, k, true, ENOSPC, {}, {}});
       },
       calls.writes},
      {"write stores nothing", [](FaultyFileSystem& f, int k) { f.shortWrite(k, 0); },
       calls.writes},
      {"write stores one byte", [](FaultyFileSystem& f, int k) { f.shortWrite(k, 1); },
       calls.writes, false, true},
  };
  int convertedRuns = 0;
  for (const Variant& variant : variants) {
    for (int k = 1; k <= variant.count; ++k) {
      ConversionWorld conversion;
      conversion.writeSetup(numberedHudsonAreas(kAreaCount));
      writeEarlierFiles(conversion);
      variant.apply(conversion.useFaultyHost(), k);
      const int exitCode = conversion.run({kF2, kEnter});
      const std::string what = std::string(variant.name) + " " + std::to_string(k);
      EXPECT_TRUE(documentedExitCode(exitCode)) << what << ": exit " << exitCode;
      if (exitCode != 0) {
        EXPECT_TRUE(conversion.world.standardError.text().starts_with("\r\n")) << what;
      }
      const int converted = expectNothingLost(what, conversion,
                                              {.temporaries = variant.diskGone,
                                               .earlierBatch = kEarlierFiles[0].second,
                                               .partWrittenRecord = variant.partWrite});
      expectEarlierFilesKept(what, conversion, exitCode);
      if (converted > 0) ++convertedRuns;
    }
  }
  // The faults did reach the record rewrite, not only the steps before it.
  EXPECT_GT(convertedRuns, 0);
}

// A signal at any call: before the batch file is begun it ends the run with
// nothing written (128 + the signal); from then on it waits until every
// record is rewritten and the closing hints are out, and the run says that
// it was asked to end, with the code of a conversion asked to end.
TEST(Faults, ASignalAtEveryCallEndsWithAllOrNothing) {
  const CallCounts calls = conversionCalls();
  const std::pair<int, const char*> signals[] = {
      {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};
  int told = 0;
  for (int k = 1; k <= calls.all; ++k) {
    const auto& [signal, name] = signals[k % 3];
    ConversionWorld conversion;
    conversion.writeSetup(numberedHudsonAreas(kAreaCount));
    conversion.useFaultyHost().atCall(k, [&] { conversion.world.terminal.deliverSignal(signal); });
    const std::string what = "signal " + std::to_string(signal) + " at call " + std::to_string(k);
    const int exitCode = conversion.run({kF2, kEnter});
    const int count = expectNothingLost(what, conversion);
    EXPECT_GE(conversion.world.terminal.stops(), 1) << what;
    const bool hints = conversion.world.standardOutput.text().find(
                           "Copy ZELCONV.EXE and RIDARUZU.BAT") != std::string::npos;
    if (count == 0) {
      EXPECT_EQ(exitCode, 128 + signal) << what;
      EXPECT_FALSE(hints) << what;
      continue;
    }
    ++told;
    EXPECT_EQ(count, kAreaCount) << what;
    EXPECT_EQ(exitCode, convert_exit::kConvertedThenAskedToEnd) << what;
    EXPECT_TRUE(hints) << what;
    EXPECT_EQ(conversion.world.standardError.text(),
              std::string("\r\nThe run was asked to end (") + name +
                  ") while it converted: the conversion is complete.")
        << what;
  }
  EXPECT_GT(told, 0);
}

TEST(Faults, TheProcessEndingAbruptlyAtEveryCallLosesNothing) {
  const CallCounts calls = conversionCalls();
  constexpr int kAbrupt = 77;
  for (int k = 1; k <= calls.all; ++k) {
    ConversionWorld conversion;
    conversion.writeSetup(numberedHudsonAreas(kAreaCount));
    const int status = statusOfChild([&] {
      conversion.useFaultyHost().atCall(k, [] { ::_exit(kAbrupt); });
      conversion.run({kF2, kEnter});
    });
    const std::string what = "_exit at call " + std::to_string(k);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kAbrupt) << what;
    expectNothingLost(what, conversion, {.temporaries = true, .earlierBatch = ""});

    // No run holds the lock now, so the next run takes whatever temporary
    // files the ended one left as leftovers and converts what is left.
    ConversionWorld& next = conversion;
    next.useFaultyHost();
    EXPECT_EQ(next.run({kF2, kEnter}), 0) << what << ": " << next.world.standardError.text();
    for (const char* temporary : kTemporaries) {
      EXPECT_FALSE(next.exists(temporary)) << what << ": " << temporary;
    }
    const std::string batches =
        next.batchFile() + "\r\n" +
        (next.exists("GECHO/RIDARUZU.BAK") ? next.world.root.readFile("GECHO/RIDARUZU.BAK")
                                           : std::string());
    EXPECT_EQ(expectConverterLines(what, next.original, next.areaFile(), batches), kAreaCount)
        << what;
  }
}

/// The calls of a conversion from its first rename (the first name a staged
/// file takes, after the last check of AREAFILE.GE before the commit) to the
/// flush of the rewritten AREAFILE.GE.
std::pair<int, int> callsFromTheCommitToTheLastFlush() {
  ConversionWorld dryRun;
  dryRun.writeSetup(numberedHudsonAreas(kAreaCount));
  FaultyFileSystem& counter = dryRun.useFaultyHost();
  EXPECT_EQ(dryRun.run({kF2, kEnter}), 0) << dryRun.world.standardError.text();
  int firstRename = 0;
  int lastFlush = 0;
  for (const DiskChange& change : counter.diskChanges()) {
    if (change.kind == CallKind::rename && firstRename == 0) firstRename = change.call;
    if (change.kind == CallKind::sync && change.path.ends_with(kAreaFile)) lastFlush = change.call;
  }
  EXPECT_GT(firstRename, 0);
  EXPECT_GT(lastFlush, firstRename);
  return {firstRename, lastFlush};
}

// Another program saving AREAFILE.GE by rename, moving it away or cutting it
// at any step after the last check: the run never ends with success. Before
// the first record is written nothing is converted and the new batch file is
// taken back; after it, RIDARUZU.BAT holds the line of every record that went
// into the file that was AREAFILE.GE, and AREAFILE.BAK the file as it was.
TEST(Faults, AnotherProgramChangingTheAreaFileAfterTheLastCheckNeverEndsInSuccess) {
  const auto [firstCall, lastCall] = callsFromTheCommitToTheLastFlush();
  struct Variant {
    const char* name;
    /// Where the records went when the rewrite wrote them: the file that the
    /// open handle reaches, or "" when no name leads to it any more.
    const char* recordsIn;
    void (*change)(const TempDir& root);
  };
  const Variant variants[] = {
      {"saved by rename", "",
       [](const TempDir& root) {
         root.writeFile("GECHO/AREAFILE.NEW", root.readFile(kAreaFile));
         ASSERT_EQ(::rename(root.at("GECHO/AREAFILE.NEW").c_str(), root.at(kAreaFile).c_str()), 0);
       }},
      {"moved away", "GECHO/AREAFILE.OLD",
       [](const TempDir& root) {
         ASSERT_EQ(::rename(root.at(kAreaFile).c_str(), root.at("GECHO/AREAFILE.OLD").c_str()), 0);
       }},
      {"cut to nothing", kAreaFile.c_str(),
       [](const TempDir& root) { ASSERT_EQ(::truncate(root.at(kAreaFile).c_str(), 0), 0); }},
  };
  for (const Variant& variant : variants) {
    int endedBefore = 0;
    int endedDuring = 0;
    for (int k = firstCall; k <= lastCall; ++k) {
      const std::string what = std::string(variant.name) + " at call " + std::to_string(k);
      ConversionWorld conversion;
      conversion.writeSetup(numberedHudsonAreas(kAreaCount));
      const TempDir& root = conversion.world.root;
      conversion.useFaultyHost().atCall(k, [&] { variant.change(root); });
      EXPECT_EQ(conversion.run({kF2, kEnter}), 254) << what;
      EXPECT_EQ(conversion.world.standardOutput.text().find("Copy ZELCONV.EXE"), std::string::npos)
          << what;
      EXPECT_EQ(root.readFile(kBackup), conversion.original) << what;
      const std::string message = conversion.world.standardError.text();
      const std::string recordsIn = variant.recordsIn;
      if (message.starts_with("\r\nAREAFILE.GE was replaced, moved or cut by another program "
                              "before its records were rewritten")) {
        ++endedBefore;
        EXPECT_FALSE(conversion.exists(kBatchFile)) << what;
        if (recordsIn == "GECHO/AREAFILE.OLD") {
          EXPECT_EQ(root.readFile(recordsIn), conversion.original) << what;
        }
      } else {
        ++endedDuring;
        EXPECT_TRUE(
            message.starts_with("\r\nAREAFILE.GE was replaced, moved or cut by another "
                                "program while its records were rewritten"))
            << what << ": " << message;
        ASSERT_TRUE(conversion.exists(kBatchFile)) << what;
        if (recordsIn == "GECHO/AREAFILE.OLD") {
          EXPECT_EQ(expectConverterLines(what, conversion.original, root.readFile(recordsIn),
                                         conversion.batchFile(), {.everyLineConverted = true}),
                    kAreaCount);
        } else if (recordsIn.empty()) {
          // The copy that became AREAFILE.GE holds the records written before
          // it was made, each with its line.
          expectConverterLines(what, conversion.original, conversion.areaFile(),
                               conversion.batchFile());
        } else {
          EXPECT_NE(conversion.areaFile().size(), conversion.original.size()) << what;
        }
      }
    }
    EXPECT_GT(endedBefore, 0) << variant.name;
    EXPECT_GT(endedDuring, 0) << variant.name;
  }
}

// --- For real.

/// A full disk for real: writes beyond a file size limit fail with EFBIG
/// (SIGXFSZ ignored), even for root. The limit is met while the batch file
/// or the backup is written; an earlier batch file keeps its lines.
TEST(Faults, AFullDiskForRealChangesNothing) {
  const std::string earlierBatch = "@ECHO OFF\r\nZELCONV 3 C:\\OLD\\JAM\\EARLIER\r\n";
  ConversionWorld sizes;
  sizes.writeSetup(numberedHudsonAreas(kAreaCount));
  ASSERT_EQ(sizes.run({kF2, kEnter}), 0);
  const auto batchSize = static_cast<rlim_t>(sizes.batchFile().size());
  const auto areaFileSize = static_cast<rlim_t>(sizes.original.size());
  ASSERT_GT(batchSize, 1024u);

  struct Case {
    rlim_t limit;
    int exitCode;
  };
  const Case cases[] = {{0, 9},           {100, 9},
                        {1024, 9},        {batchSize - 1, 9},
                        {batchSize, 8},   {areaFileSize - 1, 8},
                        {areaFileSize, 0}};
  for (const Case& c : cases) {
    ConversionWorld conversion;
    conversion.writeSetup(numberedHudsonAreas(kAreaCount));
    conversion.world.root.writeFile(kBatchFile, earlierBatch);
    const int status = statusOfChild([&] {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{c.limit, c.limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(255);
      ::_exit(conversion.run({kF2, kEnter}));
    });
    const std::string what = "file size limit " + std::to_string(c.limit);
    ASSERT_TRUE(WIFEXITED(status)) << what;
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << what;
    const int converted = expectNothingLost(what, conversion, {.earlierBatch = earlierBatch});
    if (c.exitCode != 0) {
      EXPECT_EQ(conversion.areaFile(), conversion.original) << what;
      EXPECT_EQ(conversion.batchFile(), earlierBatch) << what;
    } else {
      EXPECT_EQ(converted, kAreaCount) << what;
      EXPECT_EQ(conversion.world.root.readFile("GECHO/RIDARUZU.BAK"),
                batchFileWith(converterLinesOf(earlierBatch)));
    }
  }
}

/// A small file system of its own for the GEcho directory: a tmpfs mounted
/// in a mount namespace of the test's own (so the host sees nothing of it),
/// where the test may mount one (as root). Filled up to leave room for a
/// number of pages.
class SmallDisk {
 public:
  static constexpr std::size_t kPage = 4096;

  explicit SmallDisk(std::string directory) : directory_(std::move(directory)) {
    mounted_ = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("tolvex-test", directory_.c_str(), "tmpfs", 0, "size=1m") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(directory_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }

  /// Fills the file system but for room for `pages` pages; false when that
  /// cannot be done.
  bool leaveRoomFor(std::size_t pages) const {
    const std::string filler = directory_ + "/FILLER.BIN";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    const std::string zeros(kPage, '\0');
    off_t size = 0;
    while (::write(fd, zeros.data(), zeros.size()) == static_cast<ssize_t>(zeros.size())) {
      size += static_cast<off_t>(kPage);
    }
    const off_t kept = size - static_cast<off_t>(pages * kPage);
    const bool left = kept >= 0 && ::ftruncate(fd, kept) == 0;
    ::close(fd);
    return left;
  }

 private:
  std::string directory_;
  bool mounted_ = false;
};

std::size_t pagesOf(std::size_t bytes) {
  return (bytes + SmallDisk::kPage - 1) / SmallDisk::kPage;
}

/// A full disk for real, with the files of an earlier run present, run by
/// build/tolvex on a pseudo-terminal: on a small tmpfs where the test can
/// mount one, otherwise under a file size limit with SIGXFSZ at its default.
/// A disk that fills while the files are staged ends the run with every
/// earlier file, AREAFILE.BAK among them, as it was and no temporary file
/// left.
TEST(Faults, AFullDiskForRealKeepsTheEarlierRunsFiles) {
  ConversionWorld sizes;
  sizes.writeSetup(numberedHudsonAreas(kAreaCount));
  ASSERT_EQ(sizes.run({kF2, kEnter}), 0);
  const std::size_t batchSize = sizes.batchFile().size();
  const std::size_t areaFileSize = sizes.original.size();
  ASSERT_LT(pagesOf(batchSize), pagesOf(areaFileSize));

  struct Row {
    const char* what;
    std::size_t pages;      // on the small disk: room for the staged files
    std::size_t fileLimit;  // otherwise: the largest file
    int exitCode;
  };
  const std::size_t batchPages = pagesOf(batchSize) + pagesOf(std::strlen(kEarlierFiles[0].second));
  const Row rows[] = {
      {"no room", 0, 1, 9},
      {"room for the batch files, not the backup", batchPages, batchSize, 8},
      {"room for the backup but one page", batchPages + pagesOf(areaFileSize) - 1, areaFileSize - 1,
       8},
      {"room for every file", batchPages + pagesOf(areaFileSize) + 4, areaFileSize, 0},
  };
  for (const Row& row : rows) {
    ConversionWorld conversion;
    SmallDisk disk(conversion.world.root.at("GECHO"));
    conversion.writeSetup(numberedHudsonAreas(kAreaCount));
    writeEarlierFiles(conversion);
    PtyOptions options = realRunOptions(conversion, false);
    std::string what = row.what;
    if (disk.mounted()) {
      ASSERT_TRUE(disk.leaveRoomFor(row.pages)) << what;
      what += " on a small tmpfs";
    } else {
      options.fileSizeLimit = static_cast<long>(row.fileLimit);
      what += " under a file size limit";
    }
    const auto before = snapshotTree(conversion.world.root.path());
    PtyHarness terminal(options);
    ASSERT_TRUE(terminal.waitForText(22, kCountLine)) << what << "\n" << terminal.screenText();
    terminal.sendKey(kF2);
    terminal.sendKey(kEnter);
    const auto end = terminal.waitExit();
    ASSERT_TRUE(end && end->exited) << what;
    EXPECT_EQ(end->exitCode, row.exitCode) << what << ": " << terminal.standardError();
    EXPECT_FALSE(terminal.alternateScreen()) << what;
    const int converted =
        expectNothingLost(what, conversion, {.earlierBatch = kEarlierFiles[0].second});
    if (row.exitCode != 0) {
      EXPECT_TRUE(changedEntries(before, snapshotTree(conversion.world.root.path())).empty())
          << what;
      expectEarlierFilesKept(what, conversion, end->exitCode);
    } else {
      EXPECT_EQ(converted, kAreaCount) << what;
      // The earlier batch files' lines, RIDARUZU.BAK's first.
      EXPECT_EQ(
          conversion.world.root.readFile("GECHO/RIDARUZU.BAK"),
          batchFileWith({"ZELCONV 2 C:\\OLD\\JAM\\EARLIEST", "ZELCONV 3 C:\\OLD\\JAM\\EARLIER"}));
    }
  }
}

TEST(Faults, RefusedPermissionsForRealEndTheRunWithNothingChanged) {
  struct Case {
    const char* what;
    const char* readOnly;
    bool directory;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {"area file", "GECHO/AREAFILE.GE", false, 8, "Unable to open \\GECHO\\AREAFILE.GE"},
      {"current directory", "GECHO", true, 9, "Unable to create ZUDAZORO.BAT"},
      {"JAM base directory", "FIDO/JAM", true, 6,
       "Unable to create unique filename in dir C:\\FIDO\\JAM\\"},
  };
  for (const Case& c : cases) {
    ConversionWorld conversion;
    conversion.writeSetup(numberedHudsonAreas(3));
    if (!unprivilegedRunsPossible() || !giveToUnprivilegedUser(conversion))
      GTEST_SKIP() << "user 65534 cannot own the test's files here";
    ASSERT_EQ(::chmod(conversion.world.root.at(c.readOnly).c_str(), c.directory ? 0555 : 0444), 0);
    PtyHarness terminal(realRunOptions(conversion));
    if (c.exitCode != 6) {
      if (!terminal.waitForText(22, kCountLine)) {
        if (terminal.standardError().find("setpriv") != std::string::npos) {
          GTEST_SKIP() << "setpriv cannot become user 65534 here: " << terminal.standardError();
        }
        FAIL() << c.what << ":\n" << terminal.screenText() << terminal.standardError();
      }
      terminal.sendKey(kF2);
      terminal.sendKey(kEnter);
    }
    const auto end = terminal.waitExit();
    ASSERT_TRUE(end && end->exited) << c.what;
    EXPECT_EQ(end->exitCode, c.exitCode) << c.what << ": " << terminal.standardError();
    EXPECT_EQ(terminal.standardError(), "\r\n" + c.message) << c.what;
    EXPECT_EQ(conversion.areaFile(), conversion.original) << c.what;
    EXPECT_FALSE(conversion.exists(kBatchFile)) << c.what;
    EXPECT_FALSE(conversion.exists(kBackup)) << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(conversion.world.root.at("FIDO/JAM"))) << c.what;
  }
}

TEST(Faults, SignalsAtTheSelectionScreenRestoreTheTerminalAndWriteNothing) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    ConversionWorld conversion;
    conversion.writeSetup(numberedHudsonAreas(3));
    PtyHarness terminal(realRunOptions(conversion, false));
    ASSERT_TRUE(terminal.waitForText(22, kCountLine)) << terminal.screenText();
    EXPECT_TRUE(terminal.alternateScreen());
    terminal.sendKey(kSpace);
    terminal.sendKey(kSpace);
    // Two areas tagged: their marks (code page 437's check mark) are shown.
    ASSERT_TRUE(terminal.waitFor([&] { return tagMarks(terminal) == 2; })) << terminal.screenText();
    terminal.sendSignal(signal);
    const auto end = terminal.waitExit();
    ASSERT_TRUE(end.has_value()) << "signal " << signal;
    EXPECT_TRUE(end->exited) << "signal " << signal;
    EXPECT_EQ(end->exitCode, 128 + signal);
    EXPECT_FALSE(terminal.alternateScreen()) << "signal " << signal;
    EXPECT_TRUE(terminal.cursorVisible()) << "signal " << signal;
    EXPECT_EQ(conversion.areaFile(), conversion.original) << "signal " << signal;
    EXPECT_FALSE(conversion.exists(kBatchFile)) << "signal " << signal;
    EXPECT_FALSE(conversion.exists(kBackup)) << "signal " << signal;
    EXPECT_TRUE(std::filesystem::is_empty(conversion.world.root.at("FIDO/JAM")));
  }
}

}  // namespace
}  // namespace tolvex::test
