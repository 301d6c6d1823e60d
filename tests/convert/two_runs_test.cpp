// Two runs of build/tolvex at once, each on a pseudo-terminal of its own,
// whose operators press Enter at the same moment (both keys written back to
// back), many rounds: on one GEcho directory one run converts and the other
// ends with exit 8, changing nothing, so AREAFILE.GE and RIDARUZU.BAT always
// agree; on two GEcho setups from one current directory neither run's
// converter lines are lost to the other's batch file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#include "convert/conversion_fixture.h"
#include "convert/unprivileged_run.h"
#include "support/pty_harness.h"
#include "support/tree_snapshot.h"

namespace tolvex::test {
namespace {

constexpr int kAreaCount = 20;
constexpr int kRounds = 12;

const std::string kLockedOut = "\r\nAnother run is converting AREAFILE.GE, nothing converted";
const std::string kChanged = "\r\nAREAFILE.GE has changed since it was read, nothing converted";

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

// Two GEcho setups, C:\GECHO and C:\GECHO2, converted at once from one
// current directory (GE set for each run): the runs hold different area
// file locks but write their batch files side by side. A run never takes
// the other's temporary file for a leftover, so each run that converts has
// the lines of its areas in RIDARUZU.BAT or, replaced by the other's,
// RIDARUZU.BAK; a run that ends with exit 8 changed nothing.
TEST(TwoRuns, TwoSetupsConvertedFromOneDirectoryKeepEveryConverterLine) {
  int converting = 0;
  for (int round = 1; round <= kRounds; ++round) {
    const std::string what = "round " + std::to_string(round);
    ConversionWorld conversion({}, "WORK");
    conversion.writeSetup(numberedHudsonAreas(kAreaCount));
    const TempDir& root = conversion.world.root;
    root.writeFile("GECHO2/SETUP.GE", setupFileImage(2));
    AreaFileBuilder second;
    second.recordSize(244).connectionCount(3);
    for (int i = 1; i <= kAreaCount; ++i) {
      second.add(hudsonArea("BETA" + std::to_string(i), static_cast<std::uint16_t>(100 + i)));
    }
    root.writeFile("GECHO2/AREAFILE.GE", second.bytes());
    root.makeDirectory("FIDO/JAM2");
    const std::string originals[] = {conversion.original, second.bytes()};
    const std::string areaFiles[] = {"GECHO/AREAFILE.GE", "GECHO2/AREAFILE.GE"};

    const auto options = [&](const char* gecho, const char* jam) {
      PtyOptions run = realRunOptions(conversion, false);
      run.arguments = {jam};
      run.environment.push_back(std::string("GE=") + gecho);
      return run;
    };
    PtyHarness runs[] = {PtyHarness(options("C:\\GECHO", "C:\\FIDO\\JAM")),
                         PtyHarness(options("C:\\GECHO2", "C:\\FIDO\\JAM2"))};
    for (PtyHarness& run : runs) {
      ASSERT_TRUE(run.waitForText(22, kCountLine)) << what << "\n" << run.screenText();
      run.sendKey(key::kF2);
      ASSERT_TRUE(run.waitFor([&] { return tagMarks(run) > 1; })) << run.screenText();
    }
    for (PtyHarness& run : runs) run.sendKey(key::kEnter);

    for (int i = 0; i < 2; ++i) {
      const std::optional<ProgramEnd> end = runs[i].waitExit();
      ASSERT_TRUE(end && end->exited) << what;
      const std::string after = root.readFile(areaFiles[i]);
      if (end->exitCode == 8 || end->exitCode == 9) {
        EXPECT_EQ(after, originals[i]) << what << ": " << runs[i].standardError();
        continue;
      }
      EXPECT_EQ(end->exitCode, 0) << what << ": " << runs[i].standardError();
      ++converting;
      const std::string batches =
          root.readFile("WORK/RIDARUZU.BAT") + "\r\n" + root.readFile("WORK/RIDARUZU.BAK");
      EXPECT_EQ(expectConverterLines(what + ", " + areaFiles[i], originals[i], after, batches),
                kAreaCount);
    }
    EXPECT_FALSE(conversion.exists("WORK/RIDARUZU.$$$")) << what;
  }
  // The runs did convert (both end only when one meets the other's file in
  // the moment between its creation and its lock).
  EXPECT_GT(converting, kRounds / 2);
}

/// A run in the test process on a tree the test already holds, with its
/// phases called one by one, so that two runs' steps can be interleaved;
/// its file services go through a FaultyFileSystem.
class PhasedRun {
 public:
  PhasedRun(const TempDir& root, const std::string& currentDirectory,
            const std::string& gechoDirectory)
      : real_(root.at(currentDirectory)),
        faulty(real_),
        services_(faulty, Environment({"TOLVEX_DRIVE_C=" + root.path(), "GE=" + gechoDirectory}),
                  HostEncoding(true)),
        console_(services_.failures, terminal_, standardOutput_),
        program_(services_, console_, standardError) {
    services_.failures.install(
        [this](const Failure& failure) { program_.failureHandler(failure); });
  }

  /// Up to the batch file writer: every file staged, nothing committed.
  void stage(const std::string& jamDirectory, std::initializer_list<KeyCode> keys) {
    terminal_.pushKeys(keys);
    step([&] {
      if (const std::optional<RunEnd> end = program_.readConversion(ShortString(jamDirectory))) {
        exitCode_ = program_.endRun(*end);
        return;
      }
      program_.selectAreas();
      program_.updateAreaFile();
      program_.writeBatchFile();
    });
  }
  void commit() {
    step([&] { program_.commitConversion(); });
  }
  /// The exit code: 0 when no step ended the run.
  int exitCode() const { return exitCode_.value_or(0); }

 private:
  void step(const std::function<void()>& phases) {
    if (exitCode_) return;
    try {
      phases();
    } catch (const ProgramExit& exit) {
      exitCode_ = exit.exitCode;
    }
  }

  PosixFileSystem real_;

 public:
  FaultyFileSystem faulty;
  CapturedOutput standardError;

 private:
  ScriptedTerminal terminal_;
  CapturedOutput standardOutput_;
  Services services_;
  Console console_;
  Program program_;
  std::optional<int> exitCode_;
};

// Two GEcho setups converted from one current directory, their steps
// interleaved as two runs at once may take them: both stage their batch
// files, then both commit. With locks, the second run finds the first's
// RIDARUZU.$$$ held and changes nothing; where the file system keeps no
// locks on the temporary files, no run writes one: both end with nothing
// changed. Never does a run end converted while its lines are in neither
// RIDARUZU.BAT nor RIDARUZU.BAK.
TEST(TwoRuns, TwoSetupsInOneDirectoryNeverLoseALineWhereTheTemporariesCannotBeLocked) {
  for (const bool locks : {true, false}) {
    const std::string what = locks ? "with locks" : "without locks on the temporary files";
    ConversionWorld conversion({}, "WORK");
    conversion.writeSetup(numberedHudsonAreas(3));
    const TempDir& root = conversion.world.root;
    root.writeFile("GECHO2/SETUP.GE", setupFileImage(2));
    AreaFileBuilder second;
    second.recordSize(244).connectionCount(3);
    for (int i = 1; i <= 3; ++i) {
      second.add(hudsonArea("BETA" + std::to_string(i), static_cast<std::uint16_t>(100 + i)));
    }
    root.writeFile("GECHO2/AREAFILE.GE", second.bytes());
    root.makeDirectory("FIDO/JAM2");
    const std::string originals[] = {conversion.original, second.bytes()};
    const std::string areaFiles[] = {"GECHO/AREAFILE.GE", "GECHO2/AREAFILE.GE"};

    PhasedRun runs[] = {PhasedRun(root, "WORK", "C:\\GECHO"),
                        PhasedRun(root, "WORK", "C:\\GECHO2")};
    for (PhasedRun& run : runs) {
      // Each run's first lock is that of its AREAFILE.GE, on the GEcho
      // directory's own file system; the temporary files' are refused.
      if (!locks) run.faulty.addFault({CallKind::lock, 2, true, ENOLCK, {}, {}});
    }
    runs[0].stage("C:\\FIDO\\JAM", {key::kF2, key::kEnter});
    runs[1].stage("C:\\FIDO\\JAM2", {key::kF2, key::kEnter});
    for (PhasedRun& run : runs) run.commit();

    for (int i = 0; i < 2; ++i) {
      const std::string which = what + ", " + areaFiles[i];
      const std::string after = root.readFile(areaFiles[i]);
      const int exitCode = runs[i].exitCode();
      if (exitCode == 8 || exitCode == 9) {
        EXPECT_EQ(after, originals[i]) << which << ": " << runs[i].standardError.text();
        continue;
      }
      EXPECT_EQ(exitCode, 0) << which << ": " << runs[i].standardError.text();
      const std::string batches =
          root.readFile("WORK/RIDARUZU.BAT") + "\r\n" + root.readFile("WORK/RIDARUZU.BAK");
      EXPECT_EQ(expectConverterLines(which, originals[i], after, batches), 3);
    }
    EXPECT_EQ(runs[0].exitCode(), locks ? 0 : 8) << what << ": " << runs[0].standardError.text();
    EXPECT_EQ(runs[1].exitCode(), 8) << what << ": " << runs[1].standardError.text();
    if (!locks) {
      EXPECT_EQ(runs[0].standardError.text().substr(0, 38),
                "\r\nUnable to lock RIDARUZU.$$$, nothing")
          << what;
    }
  }
}

// --- Locks that other programs hold.

/// How another program locks a file: fcntl, or lockf.
enum class LockKind { fcntl, lockf };

/// Takes a write lock on the whole of an open file, of one kind, without
/// waiting; whether it was had.
bool lockWholeFile(int fd, LockKind kind) {
  if (kind == LockKind::lockf) return ::lockf(fd, F_TLOCK, 0) == 0;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return ::fcntl(fd, F_SETLK, &whole) == 0;
}

/// Whether another process can lock the whole of a file now.
bool anotherProcessCanLock(const std::string& path, LockKind kind) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_RDWR);
    ::_exit(fd >= 0 && lockWholeFile(fd, kind) ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

/// Another program, a process of its own, that holds a lock on the whole of
/// a file from its start until it goes.
class LockingProgram {
 public:
  LockingProgram(const std::string& path, LockKind kind) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(release_[1]);
      const int fd = ::open(path.c_str(), O_RDWR);
      const char state = fd >= 0 && lockWholeFile(fd, kind) ? 'L' : 'F';
      if (::write(ready[1], &state, 1) != 1) ::_exit(1);
      char end = 0;
      // Held until the test closes its end of the pipe.
      while (::read(release_[0], &end, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release_[0]);
    char state = 0;
    locked_ = ::read(ready[0], &state, 1) == 1 && state == 'L';
    ::close(ready[0]);
  }
  ~LockingProgram() {
    ::close(release_[1]);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
  }
  LockingProgram(const LockingProgram&) = delete;
  LockingProgram& operator=(const LockingProgram&) = delete;

  bool locked() const { return locked_; }

 private:
  int release_[2] = {-1, -1};
  pid_t child_ = -1;
  bool locked_ = false;
};

// A program that holds a record lock on AREAFILE.GE (fcntl or lockf, as a
// DOS program under an emulator may) keeps tolvex from converting: exit 8,
// naming another program, and nothing changed.
TEST(OtherPrograms, ALockAnotherProgramHoldsOnTheAreaFileKeepsTheRunFromConverting) {
  for (const LockKind kind : {LockKind::fcntl, LockKind::lockf}) {
    const std::string what = kind == LockKind::fcntl ? "fcntl" : "lockf";
    ConversionWorld conversion;
    conversion.writeSetup(numberedHudsonAreas(3));
    const auto before = snapshotTree(conversion.world.root.path());
    const LockingProgram other(conversion.world.root.at(kAreaFile), kind);
    ASSERT_TRUE(other.locked()) << what;
    EXPECT_EQ(conversion.run({key::kF2, key::kEnter}), 8) << what;
    EXPECT_EQ(conversion.world.standardError.text(),
              "\r\nAnother program holds a lock on AREAFILE.GE, nothing converted")
        << what;
    EXPECT_TRUE(changedEntries(before, snapshotTree(conversion.world.root.path())).empty()) << what;
  }
}

// tolvex's own lock of AREAFILE.GE meets other programs' locks from Enter
// until the last record is written, and stays when another descriptor of
// the file closes meanwhile: here the earlier RIDARUZU.BAT is a second name
// of AREAFILE.GE, read while the files are staged, and the same process
// opens and closes that name again at the first name the commit gives.
TEST(OtherPrograms, TheRunsLockOfTheAreaFileHoldsWhenAnotherDescriptorCloses) {
  for (const LockKind kind : {LockKind::fcntl, LockKind::lockf}) {
    const std::string what = kind == LockKind::fcntl ? "fcntl" : "lockf";
    ConversionWorld conversion;
    conversion.writeSetup(numberedHudsonAreas(3));
    const TempDir& root = conversion.world.root;
    ASSERT_EQ(::link(root.at(kAreaFile).c_str(), root.at(kBatchFile).c_str()), 0);
    bool lockableDuringTheCommit = true;
    conversion.useFaultyHost().atCall(CallKind::rename, 1, [&] {
      const int second = ::open(root.at(kBatchFile).c_str(), O_RDONLY);
      if (second >= 0) ::close(second);
      lockableDuringTheCommit = anotherProcessCanLock(root.at(kAreaFile), kind);
    });
    EXPECT_EQ(conversion.run({key::kF2, key::kEnter}), 0)
        << what << ": " << conversion.world.standardError.text();
    EXPECT_FALSE(lockableDuringTheCommit) << what;
    EXPECT_EQ(expectConverterLines(what, conversion.original, conversion.areaFile(),
                                   conversion.batchFile(), {.everyLineConverted = true}),
              3);
    // Closed, the file is free again.
    EXPECT_TRUE(anotherProcessCanLock(root.at(kAreaFile), kind)) << what;
  }
}

}  // namespace
}  // namespace tolvex::test
