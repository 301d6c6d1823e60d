// The users' Hudson last-read pointers carried into the JAM bases' .JLR by
// whole runs: both layouts of the user file and both key styles, where the
// files are found, what cannot be used, a base that held messages, an
// existing .JLR, a dry run and the switch that turns it off.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "formats/jam/jam_crc.h"
#include "move/move_world.h"
#include "support/child_process.h"
#include "support/faulty_file_system.h"

namespace tolvex::test {
namespace {

const std::vector<std::string> kBatch = {"ZELCONV 1 C:\\JAM\\NETMAIL",
                                         "ZELCONV 10 C:\\JAM\\FIDOSYS"};

JamLastReadRecord byCrc(const std::string& name, std::uint32_t number) {
  const std::uint32_t crc = jamCrc(name);
  return {crc, crc, number, number};
}

std::vector<JamLastReadRecord> lastReadsOf(MoveWorld& world, const std::string& dosPath) {
  std::string error;
  const std::optional<JamBaseImage> base = world.jam(dosPath, &error);
  EXPECT_TRUE(base) << dosPath << ": " << error;
  return base ? base->lastReads : std::vector<JamLastReadRecord>{};
}

/// A world with the standard base, its users and the batch.
void standardWorld(MoveWorld& world, UserFileLayout layout = UserFileLayout::records1016) {
  world.writeHudson(standardHudsonBase());
  const StandardUsers users = standardUsers();
  world.writeUsers(users.users, users.lastRead, layout);
  world.writeBatch(kBatch);
}

const std::vector<JamLastReadRecord> kNetmailRecords = {byCrc("Ruth Imbach", 2), byCrc("Sysop", 1)};
const std::vector<JamLastReadRecord> kEchoRecords = {byCrc("Ruth Imbach", 2),
                                                     byCrc("Hans M\x81ller", 7), byCrc("Sysop", 5)};

TEST(MoveLastReads, EachUsersPointerPointsAtTheMessageTheyLastReadInBothLayoutsAndKeyStyles) {
  for (const UserFileLayout layout : {UserFileLayout::records158, UserFileLayout::records1016}) {
    for (const bool byRecord : {false, true}) {
      const std::string what = std::to_string(userRecordSize(layout)) + (byRecord ? " record" : "");
      MoveWorld world(true);
      standardWorld(world, layout);
      const std::map<std::string, std::string> hudsonBefore = world.filesIn("HMB");
      const MoveResult result =
          world.run(byRecord ? std::vector<std::string>{"--lastread-key", "record"}
                             : std::vector<std::string>{});
      ASSERT_EQ(result.exitCode, move_exit::kDone) << what << ": " << result.err;
      EXPECT_EQ(result.err, "") << what;
      std::vector<JamLastReadRecord> netmail = kNetmailRecords;
      std::vector<JamLastReadRecord> echo = kEchoRecords;
      if (byRecord) {
        // Ruth is record 0, Hans 1, Sysop 3.
        netmail[0].userId = 0;
        netmail[1].userId = 3;
        echo[0].userId = 0;
        echo[1].userId = 1;
        echo[2].userId = 3;
      }
      EXPECT_EQ(lastReadsOf(world, "C:\\JAM\\NETMAIL"), netmail) << what;
      EXPECT_EQ(lastReadsOf(world, "C:\\JAM\\FIDOSYS"), echo) << what;
      EXPECT_TRUE(contains(result.out, "Last-read pointers: 7 users of /c/HMB/USERS.BBS (" +
                                           std::to_string(userRecordSize(layout)) +
                                           "-byte records), /c/HMB/LASTREAD.BBS; UserID the " +
                                           (byRecord ? "record number\n" : "name's CRC\n")))
          << result.out;
      EXPECT_TRUE(contains(result.out, "; new base; last-read pointers: 2 carried, 0 skipped\n"))
          << result.out;
      EXPECT_TRUE(contains(result.out,
                           "; new base; last-read pointers: 3 carried (1 past the board's last "
                           "message), 4 skipped\n"))
          << result.out;
      EXPECT_TRUE(contains(result.out, "; last-read pointers: 5 carried, 0 left out\n"))
          << result.out;
      EXPECT_EQ(world.filesIn("HMB"), hudsonBefore) << what;
    }
  }
}

TEST(MoveLastReads, TheFilesAreFoundInAnyLetterCaseOrTheUserFileWhereItIsNamed) {
  struct Case {
    const char* what;
    std::string usersAt;  // below drive C:
    std::string lastReadAt;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"lower case", "HMB/users.bbs", "HMB/lastread.bbs", {}},
      {"named", "WORK/BBS.USR", "HMB/LASTREAD.BBS", {"--users", "/c/WORK/BBS.USR"}},
      {"named, relative", "WORK/BBS.USR", "HMB/LASTREAD.BBS", {"--users=BBS.USR"}},
      {"named over the one beside", "WORK/BBS.USR", "HMB/LASTREAD.BBS", {"--users", "BBS.USR"}},
  };
  for (const Case& c : cases) {
    MoveWorld world(true);
    world.writeHudson(standardHudsonBase());
    const StandardUsers users = standardUsers();
    world.writeFile(c.usersAt, users.users.bytes(UserFileLayout::records158));
    world.writeFile(c.lastReadAt, users.lastRead.bytes());
    if (std::string(c.what) == "lower case") world.disk().unlink(world.at("HMB/LASTREAD.BBS"));
    if (std::string(c.what) == "named over the one beside") {
      UserFileBuilder stranger;
      stranger.add({"Somebody Else"});
      world.writeFile("HMB/USERS.BBS", stranger.bytes(UserFileLayout::records158));
    }
    world.writeBatch(kBatch);
    const MoveResult result = world.run(c.arguments);
    ASSERT_EQ(result.exitCode, move_exit::kDone) << c.what << ": " << result.err;
    EXPECT_EQ(lastReadsOf(world, "C:\\JAM\\FIDOSYS"), kEchoRecords) << c.what;
  }
}

// A file that is there but cannot be read stops the run before it moves
// anything; a user file whose layout cannot be told is named, the lines
// move without pointers and the status says so; without the files, or with
// only one of them beside the Hudson base, the run only says so.
TEST(MoveLastReads, WhatCannotBeUsedIsToldAndNothingIsLostByIt) {
  UserFileBuilder many;
  for (int i = 0; i < 79; ++i) many.add({"User " + std::to_string(i)});
  const std::string both = many.bytes(UserFileLayout::records1016);  // 508 short records too
  struct Case {
    const char* what;
    std::function<void(MoveWorld&)> arrange;
    std::vector<std::string> arguments;
    int exitCode;
    std::string told;  // in the output or the error
    /// What FIDOSYS.JLR holds: nothing, the standard users' records, or
    /// records of other users.
    enum class Records { none, standard, others } records = Records::none;
  };
  const Case cases[] = {
      {"neither layout",
       [](MoveWorld& w) { w.writeFile("HMB/USERS.BBS", std::string(1000, 'x')); },
       {},
       move_exit::kLastReadsLeftOut,
       "tolvex-move: /c/HMB/USERS.BBS cannot be used as the BBS's user file: its 1000 bytes are "
       "a whole number of neither 158-byte nor 1016-byte records; no last-read pointers are "
       "carried\n"},
      {"not the layout asked for",
       [](MoveWorld&) {},
       {"--users-format", "158"},
       move_exit::kLastReadsLeftOut,
       "its 7112 bytes are no whole number of 158-byte records"},
      {"both layouts",
       [&](MoveWorld& w) { w.writeFile("HMB/USERS.BBS", both); },
       {},
       move_exit::kLastReadsLeftOut,
       "its 80264 bytes fit 158-byte and 1016-byte records alike, and neither USERSIDX.BBS nor "
       "MESSAGES.RA tells which (name the layout with --users-format)"},
      {"both layouts, told by USERSIDX.BBS",
       [&](MoveWorld& w) {
         w.writeFile("HMB/USERS.BBS", both);
         w.writeFile("HMB/usersidx.bbs", std::string(79 * 8, '\0'));
       },
       {},
       move_exit::kDone,
       "Last-read pointers: 79 users of /c/HMB/USERS.BBS (1016-byte records)",
       Case::Records::others},
      {"both layouts, told by MESSAGES.RA",
       [&](MoveWorld& w) {
         w.writeFile("HMB/USERS.BBS", both);
         w.makeDirectory("RA");
         w.writeFile("RA/MESSAGES.RA", std::string("\x10\x01", 2));
         w.environment.push_back("RA=C:\\RA");
       },
       {},
       move_exit::kDone,
       "Last-read pointers: 508 users of /c/HMB/USERS.BBS (158-byte records)",
       Case::Records::others},
      {"both layouts, asked for",
       [&](MoveWorld& w) { w.writeFile("HMB/USERS.BBS", both); },
       {"--users-format=1016"},
       move_exit::kDone,
       "Last-read pointers: 79 users",
       Case::Records::others},
      {"named user file without LASTREAD.BBS",
       [](MoveWorld& w) { w.disk().unlink(w.at("HMB/LASTREAD.BBS")); },
       {"--users", "/c/HMB/USERS.BBS"},
       move_exit::kLastReadsLeftOut,
       "tolvex-move: LASTREAD.BBS is not in /c/HMB, where the Hudson base is; no last-read "
       "pointers are carried\n"},
      {"named user file missing",
       [](MoveWorld&) {},
       {"--users", "NONE.BBS"},
       move_exit::kHudsonUnusable,
       "tolvex-move: cannot read /c/WORK/NONE.BBS: No such file or directory\nNothing was "
       "moved.\n"},
      {"only LASTREAD.BBS",
       [](MoveWorld& w) { w.disk().unlink(w.at("HMB/USERS.BBS")); },
       {},
       move_exit::kDone,
       "Last-read pointers: none (LASTREAD.BBS but no USERS.BBS beside the Hudson base; "
       "--users names a user file elsewhere)\n"},
      {"only USERS.BBS",
       [](MoveWorld& w) { w.disk().unlink(w.at("HMB/LASTREAD.BBS")); },
       {},
       move_exit::kDone,
       "Last-read pointers: none (USERS.BBS but no LASTREAD.BBS beside the Hudson base; "},
      {"neither file",
       [](MoveWorld& w) {
         w.disk().unlink(w.at("HMB/USERS.BBS"));
         w.disk().unlink(w.at("HMB/LASTREAD.BBS"));
       },
       {},
       move_exit::kDone,
       "Last-read pointers: none (no LASTREAD.BBS or USERS.BBS beside the Hudson base)\n"},
      {"turned off",
       [](MoveWorld&) {},
       {"--no-lastread"},
       move_exit::kDone,
       "Last-read pointers: left alone (--no-lastread)\n"},
      {"the default layout asked for",
       [](MoveWorld&) {},
       {"--users-format", "auto"},
       move_exit::kDone,
       "Last-read pointers: 7 users",
       Case::Records::standard},
  };
  for (const Case& c : cases) {
    MoveWorld world(true);
    standardWorld(world);
    c.arrange(world);
    const std::map<std::string, std::string> hudsonBefore = world.filesIn("HMB");
    const MoveResult result = world.run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.what << ": " << result.out << result.err;
    EXPECT_TRUE(contains(result.out + result.err, c.told))
        << c.what << ": " << result.out << result.err;
    EXPECT_EQ(world.filesIn("HMB"), hudsonBefore) << c.what;
    if (c.exitCode == move_exit::kHudsonUnusable) {
      EXPECT_TRUE(world.filesIn("JAM").empty()) << c.what;
      continue;
    }
    const std::vector<JamLastReadRecord> records = lastReadsOf(world, "C:\\JAM\\FIDOSYS");
    if (c.records == Case::Records::standard) {
      EXPECT_EQ(records, kEchoRecords) << c.what;
    } else {
      EXPECT_EQ(records.empty(), c.records == Case::Records::none) << c.what;
    }
  }
}

// On the host: a user file that is no regular file is refused by name
// without waiting on it, as the Hudson base's files are.
TEST(MoveLastReads, AUserFileThatIsNoRegularFileStopsTheRunWithoutWaiting) {
  MoveWorld world;
  standardWorld(world);
  ASSERT_EQ(::unlink(world.at("HMB/USERS.BBS").c_str()), 0);
  ASSERT_EQ(::mkfifo(world.at("HMB/USERS.BBS").c_str(), 0666), 0);
  const MoveResult result = world.run();
  EXPECT_EQ(result.exitCode, move_exit::kHudsonUnusable);
  EXPECT_TRUE(
      contains(result.err, "cannot read " + world.at("HMB/USERS.BBS") + ": it is no regular file"))
      << result.err;
  EXPECT_TRUE(world.filesIn("JAM").empty());
}

// A pointer into the moved messages would also mark the base's own, newer
// messages read: such a base keeps its .JLR as it is.
TEST(MoveLastReads, ABaseThatHeldMessagesBeforeItsLineGetsNoPointers) {
  MoveWorld world(true);
  standardWorld(world);
  ASSERT_TRUE(world.giveFidosysMessagesOfItsOwn());
  // Board 11's messages 3 and 9 are JAM 1 and 2; Eva Early read 9.
  const std::vector<JamLastReadRecord> own = {byCrc("Eva Early", 2)};
  ASSERT_EQ(lastReadsOf(world, "C:\\JAM\\FIDOSYS"), own);
  for (const bool dryRun : {true, false}) {
    const MoveResult result =
        world.run(dryRun ? std::vector<std::string>{"--dry-run"} : std::vector<std::string>{});
    EXPECT_EQ(result.exitCode, move_exit::kLastReadsLeftOut) << result.err;
    EXPECT_TRUE(contains(
        result.out,
        (dryRun ? "; the base holds 2 messages" : "; after 2 messages of the base") +
            std::string(
                "; no last-read pointers, as the base held messages before (3 users' left out)\n")))
        << result.out;
    EXPECT_TRUE(contains(result.out, dryRun
                                         ? "; last-read pointers: 2 would be carried, 3 left out\n"
                                         : "; last-read pointers: 2 carried, 3 left out\n"))
        << result.out;
    EXPECT_EQ(lastReadsOf(world, "C:\\JAM\\FIDOSYS"), own);
  }
  EXPECT_EQ(lastReadsOf(world, "C:\\JAM\\NETMAIL"), kNetmailRecords);
}

// A base without messages whose .JLR holds records of its own: the users'
// records found by their key stay where they are, raised, every other one
// stays byte for byte, the new ones follow. One that ends in a record cut
// short is left as it is.
TEST(MoveLastReads, AnExistingJlrKeepsItsRecordsWhereTheyAre) {
  const std::uint32_t ruth = jamCrc("Ruth Imbach");
  const std::uint32_t hans = jamCrc("Hans M\x81ller");
  const std::vector<JamLastReadRecord> before = {
      {0x12345678, 0x12345678, 40, 41},  // someone else
      {ruth, ruth, 1, 9},                // Ruth: LastReadMsg raised to 2
      {0xFFFFFFFF, 0xFFFFFFFF, 4, 4},    // given up
      {hans, 1, 3, 3},                   // Hans under the other key style
  };
  std::string bytes;
  for (const JamLastReadRecord& record : before) appendLastReadRecord(bytes, record);
  for (const bool cutShort : {false, true}) {
    MoveWorld world(true);
    standardWorld(world);
    // Board 199 holds no message: its line makes FIDOSYS an empty base.
    ASSERT_EQ(world.run({"199", "C:\\JAM\\FIDOSYS"}).exitCode, 0);
    const std::string jlr = bytes + (cutShort ? std::string(5, '\x07') : "");
    world.writeFile("JAM/FIDOSYS.JLR", jlr);
    const MoveResult result = world.run();
    if (cutShort) {
      EXPECT_EQ(result.exitCode, move_exit::kLastReadsLeftOut);
      EXPECT_TRUE(contains(result.out,
                           "; no last-read pointers, as the base's .JLR ends in a record cut "
                           "short (3 users' left out)\n"))
          << result.out;
      EXPECT_EQ(world.readFile("JAM/FIDOSYS.JLR"), jlr);
      continue;
    }
    EXPECT_EQ(result.exitCode, move_exit::kDone) << result.err;
    const std::string after = world.readFile("JAM/FIDOSYS.JLR");
    ASSERT_EQ(after.size(), 6u * 16);
    EXPECT_EQ(after.substr(0, 16), bytes.substr(0, 16));
    EXPECT_EQ(after.substr(32, 32), bytes.substr(32, 32));
    EXPECT_EQ(lastReadsOf(world, "C:\\JAM\\FIDOSYS"),
              (std::vector<JamLastReadRecord>{before[0],
                                              {ruth, ruth, 2, 9},
                                              before[2],
                                              before[3],
                                              byCrc("Hans M\x81ller", 7),
                                              byCrc("Sysop", 5)}));
  }
}

TEST(MoveLastReads, ADryRunCountsWhatItWouldCarryAndWritesNothing) {
  MoveWorld world(true);
  standardWorld(world);
  const MoveResult result = world.run({"--dry-run"});
  EXPECT_EQ(result.exitCode, move_exit::kDone) << result.err;
  EXPECT_TRUE(contains(result.out,
                       "Board 10 -> C:\\JAM\\FIDOSYS: 7 would be moved, 2 left out (2 deleted, 0 "
                       "damaged); the base would be created; last-read pointers: 3 would be "
                       "carried (1 past the board's last message), 4 skipped\n"))
      << result.out;
  EXPECT_TRUE(contains(result.out, "; last-read pointers: 5 would be carried, 0 left out\n"))
      << result.out;
  EXPECT_TRUE(world.filesIn("JAM").empty());
}

// --no-lastread leaves every .JLR alone: one that may not be written does
// not stop the line, as it does when the pointers go into it.
TEST(MoveLastReads, TurnedOffEveryJlrIsLeftAlone) {
  class ReadOnlyJlr : public FaultyFileSystem {
   public:
    using FaultyFileSystem::FaultyFileSystem;
    int open(const std::string& path, int flags, mode_t mode) override {
      const bool writing = (flags & (O_WRONLY | O_RDWR)) != 0;
      if (writing && path.ends_with(".JLR")) return -EACCES;
      return FaultyFileSystem::open(path, flags, mode);
    }
  };
  for (const bool off : {false, true}) {
    MoveWorld world(true);
    standardWorld(world);
    ASSERT_EQ(world.run({"199", "C:\\JAM\\FIDOSYS"}).exitCode, 0);
    ReadOnlyJlr readOnly(world.disk());
    world.host = &readOnly;
    const MoveResult result =
        world.run(off ? std::vector<std::string>{"--no-lastread", "10", "C:\\JAM\\FIDOSYS"}
                      : std::vector<std::string>{"10", "C:\\JAM\\FIDOSYS"});
    world.host = &world.disk();
    EXPECT_EQ(result.exitCode, off ? move_exit::kDone : move_exit::kJamBaseFailed) << result.err;
    EXPECT_EQ(world.jam("C:\\JAM\\FIDOSYS")->messages.size(), off ? 7u : 0u);
    EXPECT_EQ(world.readFile("JAM/FIDOSYS.JLR"), "");
    if (!off) {
      EXPECT_TRUE(contains(result.err, "cannot open C:\\JAM\\FIDOSYS.JLR")) << result.err;
    }
  }
}

// --verify checks the records the move carried: each there, at least where
// the pointer put it (a BBS moves it on as its user reads).
TEST(MoveLastReads, VerifyFindsEachCarriedRecordAtLeastWhereThePointerPutIt) {
  const std::uint32_t hans = jamCrc("Hans M\x81ller");
  const std::uint32_t sysop = jamCrc("Sysop");
  struct Case {
    const char* what;
    std::vector<JamLastReadRecord> records;  // FIDOSYS.JLR afterwards
    std::vector<std::string> arguments;
    int exitCode;
    std::string told;
  };
  const Case cases[] = {
      {"as moved",
       kEchoRecords,
       {},
       move_exit::kDone,
       "FIDOSYS: verified, 7 messages, 3 last-read records\n"},
      {"read on since, and a record of another user",
       {byCrc("Ruth Imbach", 7), kEchoRecords[1], byCrc("Somebody", 3), {sysop, sysop, 2, 6}},
       {},
       move_exit::kDone,
       "FIDOSYS: verified, 7 messages, 3 last-read records\n"},
      {"one missing",
       {kEchoRecords[0], kEchoRecords[2]},
       {},
       move_exit::kNotVerified,
       "tolvex-move: board 10, Hudson message 300 (JAM 7): Hans M\xC3\xBCller's last-read record "
       "is missing\n"},
      {"one set back",
       {kEchoRecords[0], {hans, hans, 7, 3}, kEchoRecords[2]},
       {},
       move_exit::kNotVerified,
       "Hudson message 300 (JAM 7): Hans M\xC3\xBCller's last-read record points at 3\n"},
      {"not asked for", {}, {"--no-lastread"}, move_exit::kDone, "FIDOSYS: verified, 7 messages\n"},
  };
  for (const Case& c : cases) {
    MoveWorld world(true);
    standardWorld(world);
    ASSERT_EQ(world.run().exitCode, move_exit::kDone);
    std::string jlr;
    for (const JamLastReadRecord& record : c.records) appendLastReadRecord(jlr, record);
    world.writeFile("JAM/FIDOSYS.JLR", jlr);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--verify");
    const MoveResult result = world.run(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.what << ": " << result.out << result.err;
    EXPECT_TRUE(contains(result.out + result.err, c.told))
        << c.what << ": " << result.out << result.err;
    EXPECT_TRUE(contains(result.out, "NETMAIL: verified, 2 messages, 2 last-read records") ||
                !c.arguments.empty())
        << c.what << ": " << result.out;
  }
}

// A line that is done is skipped whole: its pointers are not carried again,
// even when the .JLR has lost them since.
TEST(MoveLastReads, ALineDoneBeforeIsSkippedWithItsPointers) {
  MoveWorld world(true);
  standardWorld(world);
  ASSERT_EQ(world.run().exitCode, move_exit::kDone);
  world.writeFile("JAM/FIDOSYS.JLR", "");
  const MoveResult again = world.run();
  EXPECT_EQ(again.exitCode, move_exit::kDone);
  EXPECT_EQ(world.readFile("JAM/FIDOSYS.JLR"), "");
  EXPECT_EQ(lastReadsOf(world, "C:\\JAM\\NETMAIL"), kNetmailRecords);
}

// A run that ended after FIDOSYS's messages were shown, before their
// pointers: the next run completes the line. When the board has lost a
// message since, the next run cannot tell the shown messages for the
// line's own: it keeps them and moves the line afresh after them, and the
// base, holding messages then, gets no pointers.
TEST(MoveLastReads, ALineShownByARunThatEndedGetsItsPointersFromTheNextRun) {
  constexpr int kAbrupt = 77;
  int jlrWrite = 0;
  {
    MoveWorld counted;
    standardWorld(counted);
    FaultyFileSystem counter(counted.disk());
    counted.host = &counter;
    ASSERT_EQ(counted.run().exitCode, move_exit::kDone);
    int writes = 0;
    for (const DiskChange& change : counter.diskChanges()) {
      if (change.kind != CallKind::write) continue;
      ++writes;
      if (jlrWrite == 0 && change.path.ends_with("FIDOSYS.JLR")) jlrWrite = writes;
    }
  }
  ASSERT_GT(jlrWrite, 0);
  for (const bool boardChanged : {false, true}) {
    MoveWorld world;
    standardWorld(world);
    const int status = statusOfChild([&] {
      FaultyFileSystem faulty(world.disk());
      faulty.atCall(CallKind::write, jlrWrite, [] { ::_exit(kAbrupt); });
      world.host = &faulty;
      world.run();
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kAbrupt);
    ASSERT_EQ(world.jam("C:\\JAM\\FIDOSYS")->messages.size(), 7u);
    EXPECT_TRUE(lastReadsOf(world, "C:\\JAM\\FIDOSYS").empty());
    if (boardChanged) {
      // Hudson message 13, the board's last, deleted in MSGIDX.BBS since.
      std::string index = world.readFile("HMB/MSGIDX.BBS");
      index.replace(12 * 3, 2, "\xFF\xFF");
      world.writeFile("HMB/MSGIDX.BBS", index);
    }
    const MoveResult again = world.run();
    EXPECT_EQ(again.exitCode, boardChanged ? move_exit::kLastReadsLeftOut : move_exit::kDone)
        << again.err;
    if (boardChanged) {
      EXPECT_TRUE(contains(again.out,
                           "; after 7 messages of the base; no last-read pointers, as the base "
                           "held messages before (3 users' left out)\n"))
          << again.out;
      EXPECT_TRUE(lastReadsOf(world, "C:\\JAM\\FIDOSYS").empty());
    } else {
      EXPECT_TRUE(contains(again.out,
                           "moved by a run that ended early; the line is now complete; last-read "
                           "pointers: 3 carried (1 past the board's last message), 4 skipped\n"))
          << again.out;
      EXPECT_EQ(lastReadsOf(world, "C:\\JAM\\FIDOSYS"), kEchoRecords);
    }
    EXPECT_EQ(lastReadsOf(world, "C:\\JAM\\NETMAIL"), kNetmailRecords);
  }
}

}  // namespace
}  // namespace tolvex::test
