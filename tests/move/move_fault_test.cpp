// Faults at every file call of a whole move that carries the users'
// last-read pointers, each followed by a second run: whatever happens,
// every JAM base shows none or all of its line's messages (and never one a
// reader refuses) and no last-read record of a line whose messages it does
// not show, and after the second run every message and every record is
// there exactly once, the bases byte for byte as a move without faults
// leaves them, the JAM directory holds nothing else and the Hudson base is
// as it was. The same faults again with another program tossing messages
// into every base before the second run: then every Hudson message and
// every tossed one is there exactly once, active and counted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>

#include "move/move_world.h"
#include "support/child_process.h"
#include "support/faulty_file_system.h"
#include "support/tosser_process.h"

namespace tolvex::test {
namespace {

const std::vector<std::string> kBatch = {"ZELCONV 1 C:\\JAM\\NETMAIL",
                                         "ZELCONV 10 C:\\JAM\\FIDOSYS"};
const std::vector<std::string> kBases = {"NETMAIL", "FIDOSYS"};
const std::uint32_t kLineCounts[] = {2, 7};
constexpr char kExistingBase[] = "FIDOSYS";

bool documented(int exitCode) {
  return (exitCode >= move_exit::kDone && exitCode <= move_exit::kRecordFailed) ||
         exitCode == move_exit::kLastReadsLeftOut;
}

/// What differs between two directories' files, shortly: "" when nothing.
std::string differences(const std::map<std::string, std::string>& expected,
                        const std::map<std::string, std::string>& actual) {
  std::string text;
  for (const auto& [name, bytes] : expected) {
    auto it = actual.find(name);
    if (it == actual.end()) {
      text += " " + name + " missing;";
    } else if (it->second != bytes) {
      text += " " + name + " holds " + std::to_string(it->second.size()) + " bytes, not " +
              std::to_string(bytes.size()) + ";";
    }
  }
  for (const auto& [name, bytes] : actual) {
    if (!expected.contains(name)) text += " " + name + " is left over;";
  }
  return text;
}

/// A world with the standard Hudson base, its batch, (with `withUsers`)
/// the standard users, and (with `existing`) a FIDOSYS base that holds
/// messages of its own, moved in from board 11 with their pointers. That
/// base gets none of board 10's, so a run that carries its line out ends
/// with the status that says so.
struct FaultWorld {
  FaultWorld(bool withExisting, bool inMemory, bool withUsers = true)
      : existing(withExisting), users(withUsers), world(inMemory) {
    world.writeHudson(standardHudsonBase());
    if (users) {
      const StandardUsers standard = standardUsers();
      world.writeUsers(standard.users, standard.lastRead);
    }
    if (existing) {
      EXPECT_TRUE(world.giveFidosysMessagesOfItsOwn());
      const std::optional<JamBaseImage> base = world.jam("C:\\JAM\\FIDOSYS");
      EXPECT_TRUE(base && base->lastReads.size() == (users ? 1u : 0u));
      if (base) existingLastReads = base->lastReads;
    }
    world.writeBatch(kBatch);
    hudsonBefore = world.filesIn("HMB");
    earlierMessages = existing ? 2 : 0;
  }

  /// The exit code of a run without faults after this one's output.
  int expectedExitCode(const MoveResult& result) const {
    const bool fidosysCarriedOut = !contains(result.out, "FIDOSYS: done before");
    return users && existing && fidosysCarriedOut ? move_exit::kLastReadsLeftOut : move_exit::kDone;
  }

  /// Each base shows none or all of its line's messages, and a reader
  /// takes every base whose four files are there. A cut in the one write of
  /// a line's index records (`indexCut`) may leave a part of them shown
  /// until the next run.
  void expectAllOrNothing(const std::string& what, bool indexCut = false) {
    for (std::size_t i = 0; i < kBases.size(); ++i) {
      const std::string base = kBases[i];
      // A reader takes a base only when all four files are there.
      bool whole = true;
      for (const char* extension : {".JHR", ".JDT", ".JDX", ".JLR"}) {
        whole = whole && world.exists("JAM/" + base + extension);
      }
      if (!whole) {
        EXPECT_FALSE(existing && base == kExistingBase) << what;
        continue;
      }
      std::string error;
      const std::optional<JamBaseImage> image = world.jam("C:\\JAM\\" + base, &error);
      ASSERT_TRUE(image) << what << ": " << error;
      const std::size_t earlier = existing && base == kExistingBase ? earlierMessages : 0;
      const std::size_t shown = image->messages.size() - earlier;
      EXPECT_TRUE(shown == 0 || shown == kLineCounts[i] || (indexCut && shown < kLineCounts[i]))
          << what << ": " << base << " shows " << shown;
      // No last-read record points into messages the base does not show.
      if (shown == 0) {
        const bool held = existing && base == kExistingBase;
        EXPECT_EQ(image->lastReads, held ? existingLastReads : std::vector<JamLastReadRecord>{})
            << what << ": " << base;
      }
    }
    EXPECT_EQ(differences(hudsonBefore, world.filesIn("HMB")), "") << what;
  }

  bool existing;
  bool users;
  MoveWorld world;
  std::map<std::string, std::string> hudsonBefore;
  std::size_t earlierMessages = 0;
  std::vector<JamLastReadRecord> existingLastReads;
};

/// The JAM directory after a move without faults.
std::map<std::string, std::string> faultFreeResult(bool existing, bool inMemory) {
  FaultWorld reference(existing, inMemory);
  const MoveResult result = reference.world.run();
  EXPECT_EQ(result.exitCode, reference.expectedExitCode(result)) << result.err;
  EXPECT_TRUE(contains(result.out,
                       "NETMAIL: 2 moved, 0 left out (0 deleted, 0 damaged); new "
                       "base; last-read pointers: 2 carried"))
      << result.out;
  return reference.world.filesIn("JAM");
}

/// The number of host calls a whole move makes, and of its writes, with
/// the host path of each write.
struct CallCounts {
  int all = 0;
  int writes = 0;
  std::vector<std::string> writePaths;
};

CallCounts moveCalls(bool existing, bool inMemory, bool withUsers) {
  FaultWorld counted(existing, inMemory, withUsers);
  FaultyFileSystem counter(counted.world.disk());
  counted.world.host = &counter;
  const MoveResult result = counted.world.run();
  EXPECT_EQ(result.exitCode, counted.expectedExitCode(result));
  CallCounts counts{counter.callCount(), counter.callCount(CallKind::write), {}};
  for (const DiskChange& change : counter.diskChanges()) {
    if (change.kind == CallKind::write) counts.writePaths.push_back(change.path);
  }
  return counts;
}

/// Runs the move again without faults and compares with the move without
/// faults.
void expectSecondRunCompletes(FaultWorld& faulted, const std::string& what,
                              const std::map<std::string, std::string>& expected) {
  faulted.world.host = &faulted.world.disk();
  const MoveResult second = faulted.world.run();
  EXPECT_EQ(second.exitCode, faulted.expectedExitCode(second))
      << what << ": " << second.out << second.err;
  EXPECT_EQ(differences(expected, faulted.world.filesIn("JAM")), "") << what;
  EXPECT_EQ(differences(faulted.hudsonBefore, faulted.world.filesIn("HMB")), "") << what;
  const MoveResult third = faulted.world.run();
  EXPECT_EQ(third.exitCode, 0) << what;
  EXPECT_NE(third.out.find("Summary: 2 lines, 0 messages moved"), std::string::npos)
      << what << ": " << third.out;
  EXPECT_EQ(differences(expected, faulted.world.filesIn("JAM")), "") << what;
}

/// What follows a faulted run: its checks and the next runs.
using Afterwards = std::function<void(FaultWorld&, const std::string& what)>;

// Through the fault seam, on files in memory: a failing call, a disk gone or
// full, a short write at every call of a move, each followed by
// `afterwards`.
void sweepFailingCalls(bool existing, bool withUsers, const Afterwards& afterwards) {
  const CallCounts calls = moveCalls(existing, true, withUsers);
  struct Variant {
    const char* name;
    std::function<void(FaultyFileSystem&, int)> apply;
    int count;
  };
  const Variant variants[] = {
      {"call fails", [](FaultyFileSystem& f, int k) { f.failCall(k, EIO); }, calls.all},
      {"disk gone from call",
       [](FaultyFileSystem& f, int k) {
         f.addFault({std::nullopt, k, true, EIO, {}, {}});
       },
       calls.all},
      {"disk full from write",
       [](FaultyFileSystem& f, int k) {
         f.addFault({CallKind::write, k, true, ENOSPC, {}, {}});
       },
       calls.writes},
      {"write stores one byte", [](FaultyFileSystem& f, int k) { f.shortWrite(k, 1); },
       calls.writes},
  };
  int failedRuns = 0;
  for (const Variant& variant : variants) {
    for (int k = 1; k <= variant.count; ++k) {
      const std::string what = std::string(existing ? "existing base, " : "new bases, ") +
                               variant.name + " " + std::to_string(k);
      FaultWorld faulted(existing, true, withUsers);
      FaultyFileSystem faulty(faulted.world.disk());
      variant.apply(faulty, k);
      faulted.world.host = &faulty;
      const MoveResult result = faulted.world.run();
      EXPECT_TRUE(documented(result.exitCode)) << what << ": exit " << result.exitCode;
      if (result.exitCode != faulted.expectedExitCode(result)) {
        ++failedRuns;
        EXPECT_FALSE(result.err.empty()) << what;
      }
      faulted.expectAllOrNothing(what);
      faulted.world.host = &faulted.world.disk();
      afterwards(faulted, what);
    }
  }
  EXPECT_GT(failedRuns, 0);
}

// For real, in a child process that the move's files outlive: the process
// ends abruptly at every call of a move, and in every write after a few of
// its bytes, as a kill during a long write leaves it; each followed by
// `afterwards`.
void sweepAbruptEnds(bool existing, bool withUsers, const Afterwards& afterwards) {
  constexpr int kAbrupt = 77;
  const CallCounts calls = moveCalls(existing, false, withUsers);
  for (int k = 1; k <= calls.all; ++k) {
    const std::string what = std::string(existing ? "existing base, " : "new bases, ") +
                             "_exit at call " + std::to_string(k);
    FaultWorld faulted(existing, false, withUsers);
    const int status = statusOfChild([&] {
      FaultyFileSystem faulty(faulted.world.disk());
      faulty.atCall(k, [] { ::_exit(kAbrupt); });
      faulted.world.host = &faulty;
      faulted.world.run();
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kAbrupt) << what;
    faulted.expectAllOrNothing(what);
    afterwards(faulted, what);
  }
  ASSERT_EQ(calls.writePaths.size(), static_cast<std::size_t>(calls.writes));
  for (int k = 1; k <= calls.writes; ++k) {
    const std::string what = std::string(existing ? "existing base, " : "new bases, ") + "write " +
                             std::to_string(k) + " cut short by _exit";
    FaultWorld faulted(existing, false, withUsers);
    const int status = statusOfChild([&] {
      FaultyFileSystem faulty(faulted.world.disk());
      faulty.shortWrite(k, 8);
      faulty.atCall(CallKind::write, k + 1, [] { ::_exit(kAbrupt); });
      faulted.world.host = &faulty;
      faulted.world.run();
    });
    ASSERT_TRUE(WIFEXITED(status)) << what;
    faulted.expectAllOrNothing(what, calls.writePaths[k - 1].ends_with(".JDX"));
    afterwards(faulted, what);
  }
}

TEST(MoveFaults, AFailingCallOrAFullDiskAtEveryCallLosesNothing) {
  for (const bool existing : {false, true}) {
    const std::map<std::string, std::string> expected = faultFreeResult(existing, true);
    sweepFailingCalls(existing, true, [&](FaultWorld& faulted, const std::string& what) {
      expectSecondRunCompletes(faulted, what, expected);
    });
  }
}

TEST(MoveFaults, TheProcessEndingAbruptlyAtEveryCallLosesNothing) {
  for (const bool existing : {false, true}) {
    const std::map<std::string, std::string> expected = faultFreeResult(existing, false);
    sweepAbruptEnds(existing, true, [&](FaultWorld& faulted, const std::string& what) {
      expectSecondRunCompletes(faulted, what, expected);
    });
  }
}

/// The messages each base shows after a move without faults.
std::map<std::string, std::multiset<std::string>> faultFreeMessages(bool existing, bool inMemory) {
  FaultWorld reference(existing, inMemory, false);
  EXPECT_EQ(reference.world.run().exitCode, 0);
  std::map<std::string, std::multiset<std::string>> messages;
  for (const std::string& base : kBases) {
    messages[base] = activeMessages(reference.world.jam("C:\\JAM\\" + base).value());
  }
  return messages;
}

/// The messages another program writes into each base between a faulted
/// run and the next.
constexpr unsigned kTossedPerBase = 2;

/// Another program writing as a tosser does between a faulted run and the
/// next, with or without counting ModCounter on; on the bases of the
/// batch, each of which it creates where it finds none. The users'
/// pointers are left out here: a base the tosser has written to gets none.
struct TosserCase {
  bool existing;
  bool countsModCounter;
};

class MoveFaultsThenATosser : public testing::TestWithParam<TosserCase> {
 protected:
  // The tosser writes into every base: from a process of its own on the
  // real file system, from this one on files in memory. Then the next run:
  // every Hudson message is in its base once and every tossed message once,
  // all of them active and counted, and a third run moves nothing.
  void tossThenExpectEveryMessageOnce(
      FaultWorld& faulted, const std::string& what,
      const std::map<std::string, std::multiset<std::string>>& moved, bool inMemory) {
    TossOptions toss;
    toss.messages = kTossedPerBase;
    toss.countModCounter = GetParam().countsModCounter;
    for (const std::string& base : kBases) {
      const std::string path = faulted.world.at("JAM/" + base);
      const std::string failure = inMemory ? tossMessages(faulted.world.disk(), path, toss)
                                           : tossFromAnotherProcess(path, toss);
      ASSERT_EQ(failure, "") << what << ": " << base;
    }
    const MoveResult second = faulted.world.run();
    EXPECT_EQ(second.exitCode, 0) << what << ": " << second.out << second.err;
    for (const std::string& base : kBases) {
      std::string error;
      const std::optional<JamBaseImage> image = faulted.world.jam("C:\\JAM\\" + base, &error);
      ASSERT_TRUE(image) << what << ": " << error;
      std::multiset<std::string> expected = moved.at(base);
      for (unsigned n = 1; n <= kTossedPerBase; ++n) expected.insert(tossedKey("Tossed", n));
      EXPECT_EQ(activeMessages(*image), expected) << what << ": " << base << "\n" << second.err;
      EXPECT_EQ(image->fixed.activeMsgs, expected.size()) << what << ": " << base;
      EXPECT_EQ(image->unindexedHeaders, 0u) << what << ": " << base;
    }
    EXPECT_EQ(differences(faulted.hudsonBefore, faulted.world.filesIn("HMB")), "") << what;
    const std::map<std::string, std::string> after = faulted.world.filesIn("JAM");
    const MoveResult third = faulted.world.run();
    EXPECT_TRUE(contains(third.out, "Summary: 2 lines, 0 messages moved")) << what << third.out;
    EXPECT_EQ(differences(after, faulted.world.filesIn("JAM")), "") << what;
  }
};

TEST_P(MoveFaultsThenATosser, AFailingCallOrAFullDiskAtEveryCallLosesNothing) {
  const std::map<std::string, std::multiset<std::string>> moved =
      faultFreeMessages(GetParam().existing, true);
  sweepFailingCalls(GetParam().existing, false, [&](FaultWorld& faulted, const std::string& what) {
    tossThenExpectEveryMessageOnce(faulted, what, moved, true);
  });
}

TEST_P(MoveFaultsThenATosser, TheProcessEndingAbruptlyAtEveryCallLosesNothing) {
  const std::map<std::string, std::multiset<std::string>> moved =
      faultFreeMessages(GetParam().existing, false);
  sweepAbruptEnds(GetParam().existing, false, [&](FaultWorld& faulted, const std::string& what) {
    tossThenExpectEveryMessageOnce(faulted, what, moved, false);
  });
}

INSTANTIATE_TEST_SUITE_P(Bases, MoveFaultsThenATosser,
                         testing::Values(TosserCase{false, true}, TosserCase{false, false},
                                         TosserCase{true, true}, TosserCase{true, false}),
                         [](const testing::TestParamInfo<TosserCase>& param) {
                           return std::string(param.param.existing ? "ExistingBase" : "NewBases") +
                                  (param.param.countsModCounter ? "" : "ModCounterLeftAlone");
                         });

// A run ends while it writes FIDOSYS's index, or just before; then another
// program appends to FIDOSYS (here: board 11 moved by hand, which takes the
// lock and counts ModCounter on as any writer does). The next run marks
// what the ended run had left deleted and moves the line afresh.
TEST(MoveFaults, ALineEndedEarlyInABaseAnotherProgramWroteToSinceIsMovedAfresh) {
  constexpr int kAbrupt = 77;
  // Without the users' pointers: the base holds another program's messages
  // then, so it would get none anyway.
  const CallCounts calls = moveCalls(false, false, false);
  int indexWrite = 0;
  for (std::size_t i = 0; i < calls.writePaths.size(); ++i) {
    if (calls.writePaths[i].ends_with("FIDOSYS.JDX")) indexWrite = static_cast<int>(i) + 1;
  }
  ASSERT_GT(indexWrite, 0);
  for (const bool torn : {false, true}) {
    const std::string what = torn ? "index write cut short" : "before the index write";
    FaultWorld faulted(false, false, false);
    statusOfChild([&] {
      FaultyFileSystem faulty(faulted.world.disk());
      if (torn) faulty.shortWrite(indexWrite, 8);
      faulty.atCall(CallKind::write, torn ? indexWrite + 1 : indexWrite, [] { ::_exit(kAbrupt); });
      faulted.world.host = &faulty;
      faulted.world.run();
    });
    faulted.world.host = &faulted.world.disk();
    faulted.world.writeBatch({"ZELCONV 11 C:\\JAM\\FIDOSYS"}, "OTHER.BAT");
    const MoveResult other = faulted.world.run({faulted.world.at("WORK/OTHER.BAT")});
    ASSERT_EQ(other.exitCode, 0) << what << ": " << other.err;

    const MoveResult again = faulted.world.run();
    EXPECT_EQ(again.exitCode, 0) << what << ": " << again.err;
    EXPECT_TRUE(again.err.find("headers an interrupted run had left were marked deleted") !=
                std::string::npos)
        << what << ": " << again.err;
    std::string error;
    const std::optional<JamBaseImage> base = faulted.world.jam("C:\\JAM\\FIDOSYS", &error);
    ASSERT_TRUE(base) << what << ": " << error;
    std::vector<std::string> subjects;
    for (const JamMessage& message : base->messages) {
      if ((message.header.attribute & jam_attr::kDeleted) == 0) {
        subjects.push_back(*message.field(jam_subfield::kSubject));
      }
    }
    // Board 11's two, then board 10's seven, each once.
    ASSERT_EQ(subjects.size(), 9u) << what;
    EXPECT_EQ(subjects[0], "Hello") << what;
    EXPECT_EQ(subjects[2], "Moving to JAM") << what;
    EXPECT_EQ(base->fixed.activeMsgs, 9u) << what;
    EXPECT_EQ(base->unindexedHeaders, 0u) << what;
  }
}

TEST(MoveFaults, RefusedWritesEndTheRunWithTheBaseAsItWas) {
  // Through the seam: creates in the JAM directory refused, writes to its
  // files refused, the record refused.
  for (const std::string target : {"/JAM/", "/WORK/"}) {
    FaultWorld faulted(true, true);
    const std::map<std::string, std::string> jamBefore = faulted.world.filesIn("JAM");
    HostFileSystem& disk = faulted.world.disk();
    class RefusingWrites : public FaultyFileSystem {
     public:
      RefusingWrites(HostFileSystem& inner, std::string part)
          : FaultyFileSystem(inner), part_(std::move(part)) {}
      int open(const std::string& path, int flags, mode_t mode) override {
        const bool writing = (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0;
        if (writing && path.find(part_) != std::string::npos) return -EROFS;
        return FaultyFileSystem::open(path, flags, mode);
      }

     private:
      std::string part_;
    } refusing(disk, target);
    faulted.world.host = &refusing;
    const MoveResult result = faulted.world.run();
    const int expectedCode =
        target == "/JAM/" ? move_exit::kJamBaseFailed : move_exit::kRecordFailed;
    EXPECT_EQ(result.exitCode, expectedCode) << target << result.err;
    const std::string reason =
        target == "/JAM/"
            ? "cannot create " + std::string("C:\\JAM\\NETMAIL.JHR: Disk is write protected.")
            : "cannot create " + faulted.world.at("WORK/TOLVMOVE.LOG") + ": Read-only file system";
    EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
    // The record is made before the first line: a refusal there ends the
    // run before any line begins.
    const std::string state =
        target == "/JAM/" ? "Board 1 is as it was before" : "Nothing was moved.";
    EXPECT_NE(result.err.find(state), std::string::npos) << result.err;
    EXPECT_EQ(differences(jamBefore, faulted.world.filesIn("JAM")), "") << target;
  }
}

}  // namespace
}  // namespace tolvex::test
