// Moves among other writers: another program, a tosser in a process of its
// own, writes into a base between a line that failed or was killed and the
// run that moves it again. Its messages stay in the base where it put them,
// once, active and counted, however exactly they land where the line's own
// would have; the line's messages are there once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <memory>

#include "move/move_world.h"
#include "support/child_process.h"
#include "support/faulty_file_system.h"
#include "support/tosser_process.h"

namespace tolvex::test {
namespace {

constexpr char kBase[] = "C:\\JAM\\FIDOSYS";
constexpr unsigned kTossed = 3;
constexpr int kAbrupt = 77;

/// The line of board 10 (seven messages) into FIDOSYS, on the real file
/// system; with `existing`, FIDOSYS holds two messages of its own already.
struct LineWorld {
  explicit LineWorld(bool existing) {
    world.writeHudson(standardHudsonBase());
    if (existing) {
      EXPECT_TRUE(world.giveFidosysMessagesOfItsOwn());
    }
    world.writeBatch({"ZELCONV 10 C:\\JAM\\FIDOSYS"});
  }
  MoveWorld world;
};

/// The number, among the writes of a move without faults, of its first
/// write to a file whose path ends so.
int firstWriteTo(bool existing, const std::string& ending) {
  LineWorld counted(existing);
  FaultyFileSystem counter(counted.world.disk());
  counted.world.host = &counter;
  EXPECT_EQ(counted.world.run().exitCode, 0);
  int write = 0;
  for (const DiskChange& change : counter.diskChanges()) {
    if (change.kind != CallKind::write) continue;
    ++write;
    if (change.path.ends_with(ending)) return write;
  }
  ADD_FAILURE() << "no write to " << ending;
  return 0;
}

/// The one write that shows the line's messages.
int indexWriteOf(bool existing) {
  return firstWriteTo(existing, "FIDOSYS.JDX");
}

/// How the line ends before the tosser comes.
enum class Ending {
  /// The index write fails: the base is put back, and the record says so.
  putBack,
  /// The disk is full from the index write on: the base is put back, but
  /// the record cannot say so.
  putBackUnrecorded,
  /// The run is killed before the index write: texts and headers are left.
  killedBeforeTheIndex,
  /// The run is killed inside the index write, after its first record.
  killedInTheIndex,
  /// Killed before the index write, by a version whose record kept neither
  /// the time of the move nor the kind of area.
  killedUnderAnEarlierVersion,
};

// Ends the line as the case says; a short text of what went wrong, or "".
std::string endTheLine(MoveWorld& world, Ending ending, int indexWrite) {
  HostFileSystem& disk = world.disk();
  if (ending == Ending::putBack || ending == Ending::putBackUnrecorded) {
    FaultyFileSystem faulty(disk);
    faulty.addFault({CallKind::write,
                     indexWrite,
                     ending == Ending::putBackUnrecorded,
                     ending == Ending::putBack ? EIO : ENOSPC,
                     {},
                     {}});
    world.host = &faulty;
    const MoveResult failed = world.run();
    world.host = &disk;
    return failed.exitCode == move_exit::kJamBaseFailed ? ""
                                                        : "exit " + std::to_string(failed.exitCode);
  }
  const int status = statusOfChild([&] {
    FaultyFileSystem faulty(disk);
    if (ending == Ending::killedInTheIndex) {
      faulty.shortWrite(indexWrite, jam_layout::kIndexRecordSize);
      faulty.atCall(CallKind::write, indexWrite + 1, [] { ::_exit(kAbrupt); });
    } else {
      faulty.atCall(CallKind::write, indexWrite, [] { ::_exit(kAbrupt); });
    }
    world.host = &faulty;
    world.run();
  });
  if (!WIFEXITED(status) || WEXITSTATUS(status) != kAbrupt) return "the run was not killed";
  if (ending == Ending::killedUnderAnEarlierVersion) {
    // BEGUN's last two words, the date and the kind, are what is new.
    std::string record = world.readFile("WORK/TOLVMOVE.LOG");
    const std::size_t begun = record.find("BEGUN 10 ");
    const std::size_t end = record.find("\r\n", begun);
    const std::size_t kind = record.rfind(' ', end - 1);
    const std::size_t date = record.rfind(' ', kind - 1);
    record.erase(date, end - date);
    world.writeFile("WORK/TOLVMOVE.LOG", record);
  }
  return "";
}

/// The tossed messages of a base by number, with their header offsets.
std::map<std::uint32_t, std::uint32_t> tossedPlaces(const JamBaseImage& base) {
  std::map<std::uint32_t, std::uint32_t> places;
  for (const JamMessage& message : base.messages) {
    const std::string* sender = message.field(jam_subfield::kSenderName);
    if (sender != nullptr && *sender == "Tosser") places[message.number] = message.headerOffset;
  }
  return places;
}

TEST(MoveAmongOtherWriters, WhatATosserWroteBetweenAnEndedLineAndItsNextRunStaysOnceAndCounted) {
  struct Case {
    const char* what;
    Ending ending;
  };
  const Case cases[] = {
      {"put back", Ending::putBack},
      {"put back, not recorded", Ending::putBackUnrecorded},
      {"killed before the index", Ending::killedBeforeTheIndex},
      {"killed in the index", Ending::killedInTheIndex},
      {"killed, record of an earlier version", Ending::killedUnderAnEarlierVersion},
  };
  for (const bool existing : {true, false}) {
    const int indexWrite = indexWriteOf(existing);
    LineWorld reference(existing);
    ASSERT_EQ(reference.world.run().exitCode, 0);
    const std::multiset<std::string> moved = activeMessages(*reference.world.jam(kBase));
    for (const bool countsModCounter : {true, false}) {
      for (const Case& c : cases) {
        const std::string what = std::string(existing ? "existing base, " : "new base, ") +
                                 (countsModCounter ? "" : "ModCounter left alone, ") + c.what;
        LineWorld faulted(existing);
        MoveWorld& world = faulted.world;
        ASSERT_EQ(endTheLine(world, c.ending, indexWrite), "") << what;
        if (c.ending == Ending::putBack || c.ending == Ending::putBackUnrecorded) {
          EXPECT_EQ(contains(world.readFile("WORK/TOLVMOVE.LOG"), "PUTBACK 10 "),
                    c.ending == Ending::putBack)
              << what;
        }
        TossOptions toss;
        toss.messages = kTossed;
        toss.countModCounter = countsModCounter;
        ASSERT_EQ(tossFromAnotherProcess(world.at("JAM/FIDOSYS"), toss), "") << what;
        std::string error;
        const std::optional<JamBaseImage> tossed = world.jam(kBase, &error);
        ASSERT_TRUE(tossed) << what << ": " << error;

        const MoveResult again = world.run();
        EXPECT_EQ(again.exitCode, 0) << what << ": " << again.err;
        const std::optional<JamBaseImage> base = world.jam(kBase, &error);
        ASSERT_TRUE(base) << what << ": " << error;
        std::multiset<std::string> expected = moved;
        for (unsigned n = 1; n <= kTossed; ++n) expected.insert(tossedKey("Tossed", n));
        EXPECT_EQ(activeMessages(*base), expected) << what << "\n" << again.err;
        EXPECT_EQ(base->fixed.activeMsgs, expected.size()) << what;
        EXPECT_EQ(base->unindexedHeaders, 0u) << what;
        // Where the tosser put them, under the numbers it gave them.
        EXPECT_EQ(tossedPlaces(*base), tossedPlaces(*tossed)) << what;

        const std::map<std::string, std::string> after = world.filesIn("JAM");
        const MoveResult third = world.run();
        EXPECT_TRUE(contains(third.out, "done before")) << what << ": " << third.out;
        EXPECT_EQ(world.filesIn("JAM"), after) << what;
      }
    }
  }
}

// A line into a new base fails while another program, as a tosser does, has
// opened the base's four files and waits for the lock: the base stays, put
// back empty, so what that program writes once the lock is free is in the
// base, and the next run moves the line after it.
TEST(MoveAmongOtherWriters, ANewBaseWhoseLineFailsStaysForTheProgramThatOpenedItMeanwhile) {
  struct Case {
    const char* what;
    bool bySignal;
  };
  const Case cases[] = {{"the disk full at the index write", false},
                        {"a signal while the messages are written", true}};
  const int indexWrite = indexWriteOf(false);
  const int begunWrite = firstWriteTo(false, "TOLVMOVE.LOG");
  LineWorld reference(false);
  ASSERT_EQ(reference.world.run().exitCode, 0);
  const std::multiset<std::string> moved = activeMessages(*reference.world.jam(kBase));
  std::multiset<std::string> tossedKeys;
  for (unsigned n = 1; n <= kTossed; ++n) tossedKeys.insert(tossedKey("Tossed", n));
  for (const Case& c : cases) {
    LineWorld faulted(false);
    MoveWorld& world = faulted.world;
    TossOptions toss;
    toss.messages = kTossed;
    std::unique_ptr<TosserProcess> tosser;
    bool opened = false;
    const auto startTosser = [&] {
      tosser = std::make_unique<TosserProcess>(world.at("JAM/FIDOSYS"), toss);
      opened = tosser->waitUntilOpened();
    };
    FaultyFileSystem faulty(world.disk());
    if (c.bySignal) {
      // BEGUN is written once the base is made and locked.
      faulty.atCall(CallKind::write, begunWrite, startTosser);
      world.endingSignal = [&] { return opened ? SIGTERM : 0; };
    } else {
      faulty.addFault({CallKind::write, indexWrite, false, ENOSPC, {}, startTosser});
    }
    world.host = &faulty;
    const MoveResult failed = world.run();
    world.host = &world.disk();
    world.endingSignal = {};
    ASSERT_TRUE(opened) << c.what;
    EXPECT_EQ(failed.exitCode, c.bySignal ? 128 + SIGTERM : move_exit::kJamBaseFailed)
        << c.what << ": " << failed.err;
    EXPECT_TRUE(contains(failed.err, "the new base C:\\JAM\\FIDOSYS stays")) << failed.err;
    ASSERT_EQ(tosser->finish(), "") << c.what;
    std::string error;
    const std::optional<JamBaseImage> tossed = world.jam(kBase, &error);
    ASSERT_TRUE(tossed) << c.what << ": " << error;
    EXPECT_EQ(activeMessages(*tossed), tossedKeys) << c.what;
    EXPECT_EQ(tossed->fixed.activeMsgs, kTossed) << c.what;

    const MoveResult again = world.run();
    EXPECT_EQ(again.exitCode, 0) << c.what << ": " << again.err;
    const std::optional<JamBaseImage> base = world.jam(kBase, &error);
    ASSERT_TRUE(base) << c.what << ": " << error;
    std::multiset<std::string> expected = moved;
    expected.insert(tossedKeys.begin(), tossedKeys.end());
    EXPECT_EQ(activeMessages(*base), expected) << c.what;
    EXPECT_EQ(base->fixed.activeMsgs, expected.size()) << c.what;
    EXPECT_EQ(tossedPlaces(*base), tossedPlaces(*tossed)) << c.what;
  }
}

}  // namespace
}  // namespace tolvex::test
