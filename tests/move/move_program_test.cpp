// The program as a user meets it: its command line, the batch lines it
// refuses, where it finds the Hudson base and the area types, what a dry
// run, a second run, an existing base, a locked base, a file that is no JAM
// base, a signal and damaged Hudson messages make it do, and its progress
// bar.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "fixtures/area_file_builder.h"
#include "formats/gecho/setup_layout.h"
#include "move/move_world.h"

namespace tolvex::test {
namespace {

// Builds a small DOS disk with a Hudson base for each case, runs the mover on it in the same
// process and compares the exit code, both output streams and the JAM files left behind. Runs on
// one MoveWorld share its disk, TOLVMOVE.LOG included, so their order within a test matters: a
// line recorded by one run is skipped by the next. The two tests that need a real file lock work
// in a temporary directory, the others in memory.
const std::vector<std::string> kBatch = {"ZELCONV 1 C:\\JAM\\NETMAIL",
                                         "ZELCONV 10 C:\\JAM\\FIDOSYS"};

TEST(MoveProgram, TheCommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"--help"}, move_exit::kDone, "Usage: tolvex-move [OPTIONS] [BATCH]\n", ""},
      {{"--version"}, move_exit::kDone, "tolvex-move 1.11 \xC3\x9F\n", ""},
      {{"--bogus"}, move_exit::kUsage, "", "tolvex-move: unknown option --bogus\nUsage:"},
      {{"--hudson"}, move_exit::kUsage, "", "tolvex-move: --hudson needs a directory\n"},
      {{"--hudson="}, move_exit::kUsage, "", "tolvex-move: --hudson needs a directory\n"},
      {{"--users"}, move_exit::kUsage, "", "tolvex-move: --users needs a file\n"},
      {{"--users-format", "200"},
       move_exit::kUsage,
       "",
       "tolvex-move: --users-format needs auto, 158 or 1016\n"},
      {{"--lastread-key=name"},
       move_exit::kUsage,
       "",
       "tolvex-move: --lastread-key needs crc or record\n"},
      {{"--no-lastread=yes"},
       move_exit::kUsage,
       "",
       "tolvex-move: unknown option --no-lastread=yes\n"},
      {{"1", "C:\\JAM\\A", "more"}, move_exit::kUsage, "", "tolvex-move: too many arguments\n"},
      {{"0", "C:\\JAM\\NETMAIL"}, move_exit::kUsage, "", "the board must be one of 1 to 200"},
      {{"1", "C:\\JAM\\"}, move_exit::kUsage, "", "the JAM base path must be a DOS path"},
      {{"missing.bat"},
       move_exit::kBatchUnreadable,
       "",
       "tolvex-move: cannot read missing.bat: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    MoveWorld world(true);
    world.writeHudson(standardHudsonBase());
    const MoveResult result = world.run(c.arguments, false);
    const std::string what = c.arguments[0];
    EXPECT_EQ(result.exitCode, c.exitCode) << what << ": " << result.err;
    if (c.out.empty()) {
      EXPECT_EQ(result.out, "") << what;
    } else {
      EXPECT_TRUE(result.out.starts_with(c.out)) << what << ": " << result.out;
    }
    if (c.err.empty()) {
      EXPECT_EQ(result.err, "") << what;
    } else {
      EXPECT_TRUE(contains(result.err, c.err)) << what << ": " << result.err;
    }
    EXPECT_TRUE(world.filesIn("JAM").empty()) << what;
    EXPECT_FALSE(world.exists("WORK/TOLVMOVE.LOG")) << what;
  }
  // The usage text fits an 80-column terminal.
  MoveWorld world(true);
  std::istringstream usage(world.run({"--help"}, false).out);
  for (std::string line; std::getline(usage, line);) EXPECT_LT(line.size(), 80u) << line;
}

// The batch has to be checked as a whole before the first board is moved. Checking each line just
// before its move would leave boards 1 and 10 moved when the third line fails.
TEST(MoveProgram, ABatchLineItCannotCarryOutStopsTheRunBeforeAnythingIsWritten) {
  struct Case {
    std::string line;
    std::string reason;
    /// The line as the message shows it, when not as it is.
    std::string shown = {};
  };
  // Boards 0 and 201 lie just outside the range on either side. TOOLONGNAME has 11 characters
  // where a DOS name allows 8, and JAM\OTHER lacks the drive and root that make a path full.
  const Case cases[] = {
      {"COPY A B", "it is no ZELCONV line"},
      {"ZELCONV 10", "a ZELCONV line names a board and a JAM base path"},
      {"ZELCONV 0 C:\\JAM\\OTHER", "its board is not one of 1 to 200"},
      {"ZELCONV 201 C:\\JAM\\OTHER", "its board is not one of 1 to 200"},
      {"ZELCONV 11 JAM\\OTHER", "its JAM base path is no full DOS path"},
      {"ZELCONV 11 C:\\JAM\\TOOLONGNAME", "its JAM base path is no full DOS path"},
      // A control byte reaches the terminal as its glyph, never as itself.
      {"CLS \x1B[2J", "it is no ZELCONV line", "CLS \xE2\x86\x90[2J"},
  };
  for (const Case& c : cases) {
    MoveWorld world(true);
    world.writeHudson(standardHudsonBase());
    // The good lines before the bad one are not carried out either.
    world.writeBatch({kBatch[0], kBatch[1], c.line});
    const MoveResult result = world.run();
    EXPECT_EQ(result.exitCode, move_exit::kBatchUnreadable) << c.line;
    EXPECT_TRUE(contains(result.err, "RIDARUZU.BAT line 6 cannot be carried out, " + c.reason))
        << result.err;
    const std::string shown = c.shown.empty() ? c.line : c.shown;
    // The colon in front and the line break behind pin the quoted line as a whole, so a shortened
    // line or one with something added would fail.
    EXPECT_TRUE(contains(result.err, ": " + shown + "\nNothing was moved.")) << result.err;
    EXPECT_TRUE(world.filesIn("JAM").empty()) << c.line;
    EXPECT_FALSE(world.exists("WORK/TOLVMOVE.LOG")) << c.line;
  }
}

TEST(MoveProgram, AHudsonBaseThatCannotBeReadMovesNothing) {
  MoveWorld world(true);
  world.writeHudson(standardHudsonBase());
  // The directory and the other Hudson files stay, so the base looks present at first. The missing
  // texts must be noticed before board 1 is begun, or a new NETMAIL base would be left behind.
  world.disk().unlink(world.at("HMB/MSGTXT.BBS"));
  world.writeBatch(kBatch);
  const MoveResult result = world.run();
  EXPECT_EQ(result.exitCode, move_exit::kHudsonUnusable);
  EXPECT_TRUE(contains(result.err, "MSGTXT.BBS is missing")) << result.err;
  EXPECT_TRUE(contains(result.err, "Nothing was moved.")) << result.err;
  EXPECT_TRUE(world.filesIn("JAM").empty());
  EXPECT_FALSE(world.exists("WORK/TOLVMOVE.LOG"));
}

// Without --hudson: SETUP.GE in the current directory or in GE's, or the
// current directory itself; the area types from AREAFILE.GE beside SETUP.GE.
TEST(MoveProgram, FindsTheHudsonBaseAndTheAreaTypesThroughGecho) {
  struct Case {
    const char* what;
    std::string gechoDirectory;  // "" : no SETUP.GE
    std::vector<std::string> environment;
    std::string hudsonShown;
    std::string origin;
  };
  const Case cases[] = {
      {"SETUP.GE here",
       "WORK",
       {},
       "/c/HMB",
       "the Hudson base path c:\\hmb\\ of C:\\WORK\\SETUP.GE"},
      {"SETUP.GE in GE",
       "GECHO",
       {"GE=C:\\GECHO"},
       "/c/HMB",
       "the Hudson base path c:\\hmb\\ of C:\\GECHO\\SETUP.GE"},
      {"no SETUP.GE", "", {}, "/c/WORK", "the current directory"},
  };
  for (const Case& c : cases) {
    MoveWorld world(true);
    world.writeHudson(standardHudsonBase());
    // With no SETUP.GE to point elsewhere, the base has to lie in C:\WORK itself. filesIn returns
    // a copy of the contents, so writing to the disk inside the loop does not disturb it.
    if (c.gechoDirectory.empty()) {
      for (const auto& [name, bytes] : world.filesIn("HMB")) world.writeFile("WORK/" + name, bytes);
      world.disk().unlink(world.at("HMB/MSGTXT.BBS"));  // not the base it reads
    } else {
      world.makeDirectory(c.gechoDirectory);
      // The path is stored in lower case and without a last backslash. The run must still find
      // /c/HMB, and it reports the path with the backslash added, as c:\hmb\.
      world.writeFile(c.gechoDirectory + "/SETUP.GE", setupNaming("c:\\hmb"));
      // Makes board 10's base a local area, which its messages alone would not tell. The path is
      // in lower case on purpose: it has to match the batch's C:\JAM\FIDOSYS all the same.
      AreaSpec local = jamArea("LOCAL.CHAT", 0, "c:\\jam\\fidosys");
      local.areaType = area_type::kLocal;
      AreaSpec netmail = jamArea("NETMAIL", 0, "C:\\JAM\\NETMAIL");
      netmail.areaType = area_type::kNetmail;
      AreaFileBuilder areas;
      areas.add(local).add(netmail);
      world.writeFile(c.gechoDirectory + "/AREAFILE.GE", areas.bytes());
    }
    world.environment = c.environment;
    world.writeBatch(kBatch);
    const MoveResult result = world.run({}, false);
    ASSERT_EQ(result.exitCode, 0) << c.what << ": " << result.err;
    EXPECT_TRUE(contains(result.out, "Hudson base: " + c.hudsonShown + " (" + c.origin + ")\n"))
        << c.what << ": " << result.out;
    const std::optional<JamBaseImage> echo = world.jam("C:\\JAM\\FIDOSYS");
    ASSERT_TRUE(echo) << c.what;
    ASSERT_EQ(echo->messages.size(), 7u) << c.what;
    // Without AREAFILE.GE the type comes from each message's netmail attribute. Board 10's
    // messages do not have it, so they count as echomail.
    const std::uint32_t type =
        c.gechoDirectory.empty() ? jam_attr::kTypeEcho : jam_attr::kTypeLocal;
    for (const JamMessage& message : echo->messages) {
      // The mask keeps all three type bits, so a message that carries the right type and a second
      // one besides fails too.
      EXPECT_EQ(message.header.attribute &
                    (jam_attr::kTypeEcho | jam_attr::kTypeLocal | jam_attr::kTypeNet),
                type)
          << c.what;
    }
  }
}

TEST(MoveProgram, ASetupFileThatNamesNoUsableHudsonBaseMovesNothing) {
  struct Case {
    std::string setup;
    std::string reason;
    bool withHudsonOption = false;
  };
  const Case cases[] = {
      {setupFileImage(1), "C:\\WORK\\SETUP.GE is of revision 1"},
      // Read for GEcho's main address also when the base is given.
      {setupFileImage(1), "C:\\WORK\\SETUP.GE is of revision 1", true},
      {setupNaming(""), "C:\\WORK\\SETUP.GE names no Hudson base path"},
      {setupNaming("C:\\NOWHERE\\"), "the Hudson base path C:\\NOWHERE\\ of C:\\WORK\\SETUP.GE"},
      {setupFileImage(2, 100), "C:\\WORK\\SETUP.GE is too short"},
      {setupFileImage(2), "the Hudson base path " +
                              setupFileImage(2).substr(setup_layout::kHudsonPathOffset,
                                                       setup_layout::kHudsonPathSize) +
                              "\\ of C:\\WORK\\SETUP.GE"},
  };
  for (const Case& c : cases) {
    MoveWorld world(true);
    world.writeHudson(standardHudsonBase());
    world.writeFile("WORK/SETUP.GE", c.setup);
    world.writeBatch(kBatch);
    const MoveResult result = world.run({}, c.withHudsonOption);
    EXPECT_EQ(result.exitCode, move_exit::kHudsonUnusable) << c.reason;
    EXPECT_TRUE(contains(result.err, c.reason)) << result.err;
    EXPECT_TRUE(world.filesIn("JAM").empty()) << c.reason;
  }
}

TEST(MoveProgram, ADryRunChecksEverythingAndWritesNothing) {
  MoveWorld world(true);
  world.writeHudson(standardHudsonBase());
  world.writeBatch(kBatch);
  // Moves board 11 into FIDOSYS and deletes TOLVMOVE.LOG afterwards. One batch line then meets an
  // existing base and the other a missing one, and a record found at the end could only come from
  // the dry run.
  ASSERT_TRUE(world.giveFidosysMessagesOfItsOwn());
  const std::map<std::string, std::string> before = world.filesIn("JAM");
  const MoveResult result = world.run({"--dry-run"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(contains(result.out, "tolvex-move: dry run, nothing is written\n")) << result.out;
  // The total of 9 is 2 from board 1 and 7 from board 10. The two left out are Hudson message 5,
  // deleted by its attribute, and 11, deleted in MSGIDX only.
  EXPECT_TRUE(contains(result.out,
                       "Board 1 -> C:\\JAM\\NETMAIL: 2 would be moved, 0 left out (0 deleted, 0 "
                       "damaged); the base would be created\n"
                       "Board 10 -> C:\\JAM\\FIDOSYS: 7 would be moved, 2 left out (2 deleted, 0 "
                       "damaged); the base holds 2 messages\n"
                       "Would move: 2 lines, 9 messages, 2 left out"))
      << result.out;
  // Names and bytes are compared together, so even an empty file created for NETMAIL would fail.
  EXPECT_EQ(world.filesIn("JAM"), before);
  EXPECT_FALSE(world.exists("WORK/TOLVMOVE.LOG"));
}

// A line given by hand that looks like a mistake is moved, with a warning:
// GEcho still keeps its board as a Hudson area, or the record shows the
// board done into another base. A dry run says the same; a batch line, an
// area GEcho drops at its next pack and a line into the base it was done
// into say nothing.
TEST(MoveProgram, AHandLineThatLooksLikeAMistakeIsMovedWithAWarning) {
  MoveWorld world(true);
  world.writeHudson(standardHudsonBase());
  world.writeFile("WORK/SETUP.GE", setupNaming("C:\\HMB"));
  AreaSpec removed = hudsonArea("OLD.ECHO", 11);
  removed.options |= area_layout::kIgnoredAreaFlag;
  AreaFileBuilder areas;
  areas.add(hudsonArea("FIDO.SYSOP", 10)).add(removed);
  world.writeFile("WORK/AREAFILE.GE", areas.bytes());
  world.writeBatch({"ZELCONV 1 C:\\JAM\\NETMAIL", "ZELCONV 10 C:\\JAM\\FIDOSYS"});
  const MoveResult batch = world.run({}, false);
  ASSERT_EQ(batch.exitCode, 0) << batch.err;
  EXPECT_EQ(batch.err, "");

  const std::string stillHudson =
      "tolvex-move: warning: board 10 is still the Hudson area FIDO.SYSOP in "
      "C:\\WORK\\AREAFILE.GE: GEcho goes on tossing its mail into the Hudson base\n";
  const std::string doneElsewhere =
      "tolvex-move: warning: TOLVMOVE.LOG shows board 10 done into C:\\JAM\\FIDOSYS; moving it "
      "into C:\\JAM\\SECOND too puts its messages into both bases\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {{"--dry-run", "10", "C:\\JAM\\SECOND"}, stillHudson + doneElsewhere},
      {{"10", "C:\\JAM\\SECOND"}, stillHudson + doneElsewhere},
      {{"10", "C:\\JAM\\FIDOSYS"}, stillHudson},
      {{"11", "C:\\JAM\\OLDECHO"}, ""},
      {{"1", "C:\\JAM\\NETMAIL"}, ""},
  };
  for (const Case& c : cases) {
    const MoveResult result = world.run(c.arguments, false);
    EXPECT_EQ(result.exitCode, 0) << c.arguments[1] << ": " << result.err;
    EXPECT_EQ(result.err, c.err) << c.arguments[1];
  }
  const std::optional<JamBaseImage> second = world.jam("C:\\JAM\\SECOND");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->messages.size(), 7u) << "moved in spite of the warnings";
}

// The base holds messages of its own (from board 11); board 10's follow them.
TEST(MoveProgram, AppendsToAnExistingBaseLeavingItsMessagesAsTheyWere) {
  MoveWorld world(true);
  world.writeHudson(standardHudsonBase());
  // Unlike giveFidosysMessagesOfItsOwn, this leaves board 11's line in the record in C:\WORK,
  // which the batch run uses as well. Board 10 must not count as done merely because the same base
  // is named there.
  ASSERT_EQ(world.run({"11", "C:\\JAM\\FIDOSYS"}).exitCode, 0);
  const std::map<std::string, std::string> before = world.filesIn("JAM");
  const std::optional<JamBaseImage> earlier = world.jam("C:\\JAM\\FIDOSYS");
  ASSERT_TRUE(earlier);
  world.writeBatch(kBatch);
  const MoveResult result = world.run();
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(contains(result.out,
                       "Board 10 -> C:\\JAM\\FIDOSYS: 7 moved, 2 left out (2 deleted, 0 damaged); "
                       "after 2 messages of the base\n"))
      << result.out;
  const std::map<std::string, std::string> after = world.filesIn("JAM");
  for (const char* name : {"FIDOSYS.JHR", "FIDOSYS.JDT", "FIDOSYS.JDX"}) {
    const std::string& old = before.at(name);
    // The counters in the fixed header at the start of the .JHR change with the move, so that file
    // is compared from behind it. In the other two the old bytes must match from the first one on.
    const std::size_t kept = std::string(name) == "FIDOSYS.JHR" ? jam_layout::kFixedHeaderSize : 0;
    EXPECT_GT(after.at(name).size(), old.size()) << name;
    EXPECT_EQ(after.at(name).substr(kept, old.size() - kept), old.substr(kept)) << name;
  }
  EXPECT_EQ(after.at("FIDOSYS.JLR"), "");

  const std::optional<JamBaseImage> base = world.jam("C:\\JAM\\FIDOSYS");
  ASSERT_TRUE(base);
  ASSERT_EQ(base->messages.size(), 9u);
  // A board's move counts as one change of the base however many messages it adds: seven are
  // appended here and the counter rises by 1.
  EXPECT_EQ(base->fixed.modCounter, earlier->fixed.modCounter + 1);
  EXPECT_EQ(base->fixed.activeMsgs, 9u);
  EXPECT_EQ(base->fixed.dateCreated, earlier->fixed.dateCreated);
  for (std::uint32_t i = 0; i < 9; ++i) EXPECT_EQ(base->messages[i].header.messageNumber, i + 1);
  // Index 2 is the first message from board 10, Hudson message 2. Its replies there, 4 and 13, are
  // the second and seventh to be moved, so behind the two old messages they get the numbers 4 and
  // 9.
  EXPECT_EQ(*base->messages[2].field(jam_subfield::kSubject), "Moving to JAM");
  // The reply links are numbered as the messages are now: 3 has the replies 4 and 9.
  EXPECT_EQ(base->messages[2].header.reply1st, 4u);
  EXPECT_EQ(base->messages[3].header.replyTo, 3u);
  EXPECT_EQ(base->messages[3].header.replyNext, 9u);
  EXPECT_EQ(base->unindexedHeaders, 0u);
}

TEST(MoveProgram, RunningAgainMovesNothingTwice) {
  MoveWorld world(true);
  world.writeHudson(standardHudsonBase());
  world.writeBatch(kBatch);
  ASSERT_EQ(world.run().exitCode, 0);
  const std::map<std::string, std::string> after = world.filesIn("JAM");
  // Without the record this run would append both boards again, and FIDOSYS would end with 14
  // messages instead of 7.
  const MoveResult again = world.run();
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_TRUE(contains(again.out,
                       "Board 1 -> C:\\JAM\\NETMAIL: done before (2 messages), skipped\n"
                       "Board 10 -> C:\\JAM\\FIDOSYS: done before (7 messages), skipped\n"
                       "Summary: 2 lines, 0 messages moved, 0 left out (0 deleted, 0 damaged), 2 "
                       "lines done before\n"))
      << again.out;
  // A line given by hand in the batch's directory, written otherwise, too.
  const MoveResult byHand = world.run({"10", "c:/jam/fidosys"});
  EXPECT_EQ(byHand.exitCode, 0) << byHand.err;
  EXPECT_TRUE(contains(byHand.out, "done before (7 messages), skipped")) << byHand.out;
  EXPECT_EQ(world.filesIn("JAM"), after);
}

// The record lies beside the batch named, or in the current directory for
// a line given by hand; new bases get upper-case names however written.
// Every entry of the record begins with the local date and time it was
// written at, so that the record reads as a log too; a record of an earlier
// version, whose entries carry no time, is read as before and goes on with
// dated entries.
TEST(MoveProgram, EveryEntryOfTheRecordCarriesItsLocalDateAndTime) {
  MoveWorld world(true);
  world.writeHudson(standardHudsonBase());
  world.writeBatch(kBatch);
  world.writeFile("WORK/TOLVMOVE.LOG",
                  "; tolvex-move: the record of what is done.\r\n"
                  "BEGUN 1 C:\\JAM\\NETMAIL 2 0 0 0 0 1\r\n"
                  "WRITTEN 1 C:\\JAM\\NETMAIL\r\n"
                  "DONE 1 C:\\JAM\\NETMAIL 2\r\n");
  std::uint32_t now = kMoveDate;  // 2024-03-01 12:00:00
  world.clock = [&] { return now++; };
  const MoveResult moved = world.run();
  ASSERT_EQ(moved.exitCode, 0) << moved.err;
  EXPECT_TRUE(contains(moved.out, "Board 1 -> C:\\JAM\\NETMAIL: done before (2 messages)"))
      << moved.out;
  const std::string record = world.readFile("WORK/TOLVMOVE.LOG");
  EXPECT_TRUE(contains(record,
                       "DONE 1 C:\\JAM\\NETMAIL 2\r\n"
                       "2024-03-01 12:00:00 BEGUN 10 C:\\JAM\\FIDOSYS 7 "))
      << record;
  EXPECT_TRUE(
      record.ends_with("\r\n2024-03-01 12:00:01 WRITTEN 10 C:\\JAM\\FIDOSYS\r\n"
                       "2024-03-01 12:00:02 DONE 10 C:\\JAM\\FIDOSYS 7\r\n"))
      << record;
  const MoveResult again = world.run();
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_TRUE(contains(again.out, "2 lines done before")) << again.out;
  EXPECT_EQ(world.readFile("WORK/TOLVMOVE.LOG"), record);
}

// The record lies beside the batch named, or in the current directory for
// a line given by hand; new bases get upper-case names however written.
TEST(MoveProgram, TheRecordLiesBesideTheBatchOrInTheCurrentDirectory) {
  MoveWorld world(true);
  world.writeHudson(standardHudsonBase());
  world.makeDirectory("BATCH");
  // Only board 1 is in this batch, so that board 10 is left for the run by hand, which has to
  // begin a second record in C:\WORK.
  world.writeFile("BATCH/move.bat", "ZELCONV 1 c:\\jam\\netmail\r\n");
  const MoveResult batch = world.run({world.at("BATCH/move.bat")});
  ASSERT_EQ(batch.exitCode, 0) << batch.err;
  EXPECT_TRUE(contains(batch.out, "Record of what is done: /c/BATCH/TOLVMOVE.LOG\n")) << batch.out;
  EXPECT_TRUE(world.exists("BATCH/TOLVMOVE.LOG"));
  EXPECT_FALSE(world.exists("WORK/TOLVMOVE.LOG"));

  // The path names no drive. Its leading slash starts at the root of the current drive, so the
  // output shows it as C:\JAM\FIDOSYS.
  const MoveResult byHand = world.run({"10", "/jam/fidosys"});  // on the current drive
  ASSERT_EQ(byHand.exitCode, 0) << byHand.err;
  EXPECT_TRUE(contains(byHand.out, "Board 10 -> C:\\JAM\\FIDOSYS: 7 moved")) << byHand.out;
  EXPECT_TRUE(world.exists("WORK/TOLVMOVE.LOG"));
  std::vector<std::string> names;
  // filesIn returns a map ordered by name, so the list can be compared without sorting.
  for (const auto& [name, bytes] : world.filesIn("JAM")) names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"FIDOSYS.JDT", "FIDOSYS.JDX", "FIDOSYS.JHR", "FIDOSYS.JLR",
                                      "NETMAIL.JDT", "NETMAIL.JDX", "NETMAIL.JHR", "NETMAIL.JLR"}));
}

TEST(MoveProgram, AFileThatIsNoJamBaseIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::string reason;
  };
  // Put behind the wrong signature, this makes the file long enough for a whole fixed header, so
  // the first row is refused for its signature and not for its length.
  const std::string fixed(jam_layout::kFixedHeaderSize, '\0');
  // In the cut header the length 4 is given because a string built from the literal alone would
  // end before the zero byte. The signature is then right, but the file has only 9 bytes.
  const Case cases[] = {
      {"another signature",
       {{"FIDOSYS.JHR", "JAN" + fixed}},
       "C:\\JAM\\FIDOSYS.JHR is not a JAM header file"},
      {"a cut fixed header",
       {{"FIDOSYS.JHR", std::string("JAM\0", 4) + "short"}},
       "C:\\JAM\\FIDOSYS.JHR is not a JAM header file"},
      {"texts without a header file",
       {{"FIDOSYS.JDT", "text"}},
       "C:\\JAM\\FIDOSYS.JHR is missing but the base holds data: not a JAM base"},
  };
  for (const Case& c : cases) {
    MoveWorld world(true);
    world.writeHudson(standardHudsonBase());
    for (const auto& [name, bytes] : c.files) world.writeFile("JAM/" + name, bytes);
    world.writeBatch(kBatch);
    const MoveResult result = world.run();
    EXPECT_EQ(result.exitCode, move_exit::kJamBaseFailed) << c.what;
    EXPECT_TRUE(contains(result.err, c.reason)) << c.what << ": " << result.err;
    EXPECT_TRUE(contains(result.err, "Board 10 is as it was before;")) << result.err;
    EXPECT_TRUE(contains(result.err, "The line before it is done.")) << result.err;
    std::map<std::string, std::string> jam = world.filesIn("JAM");
    // Looking up a missing name yields an empty string, so this catches a planted file that was
    // deleted as well as one that was changed.
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(jam[name], bytes) << c.what;
    // Board 1 comes first in the batch and is moved before board 10 is refused. With one file
    // planted the count is 5; a sixth would mean that the refused base had been given a new file.
    EXPECT_EQ(jam.size(), 4 + c.files.size()) << c.what;  // NETMAIL's four
  }
}

// Another process holding the JAM lock with fcntl, as JAM programs take it,
// or with lockf: the wait is said once, and when the lock stays held to the
// wait's limit the line is as it was.
TEST(MoveProgram, ABaseAnotherProgramHoldsLockedIsWaitedForThenLeftAsItWas) {
  MoveWorld world;
  world.writeHudson(standardHudsonBase());
  ASSERT_TRUE(world.giveFidosysMessagesOfItsOwn());
  world.writeBatch(kBatch);
  const std::map<std::string, std::string> before = world.filesIn("JAM");
  for (const LockHolder::Kind kind : {LockHolder::Kind::fcntl, LockHolder::Kind::lockf}) {
    LockHolder holder(world.at("JAM/FIDOSYS.JHR"), kind);
    const MoveResult result = world.run();
    EXPECT_EQ(result.exitCode, move_exit::kJamBaseFailed) << result.err;
    const std::string waiting =
        "tolvex-move: C:\\JAM\\FIDOSYS is locked by another program; waiting up to 0.3 s for "
        "it\n";
    EXPECT_TRUE(result.err.starts_with(waiting)) << result.err;
    EXPECT_EQ(result.err.find(waiting, 1), std::string::npos) << "said once: " << result.err;
    EXPECT_TRUE(
        contains(result.err, "C:\\JAM\\FIDOSYS is locked by another program (waited 0.3 s)"))
        << result.err;
    EXPECT_TRUE(contains(result.err, "Board 10 is as it was before;")) << result.err;
    std::map<std::string, std::string> jam = world.filesIn("JAM");
    for (const char* name : {"FIDOSYS.JHR", "FIDOSYS.JDT", "FIDOSYS.JDX", "FIDOSYS.JLR"}) {
      EXPECT_EQ(jam[name], before.at(name)) << name;
    }
  }
  // Let go while the move waits: it takes the lock at its next try.
  LockHolder holder(world.at("JAM/FIDOSYS.JHR"));
  int waits = 0;
  world.lockWait.sleep = [&](std::chrono::milliseconds) {
    ++waits;
    holder.release();
  };
  const MoveResult result = world.run();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(waits, 1);
  const std::optional<JamBaseImage> base = world.jam("C:\\JAM\\FIDOSYS");
  ASSERT_TRUE(base);
  EXPECT_EQ(base->messages.size(), 9u);
}

// A signal that asks the run to end while it waits for a base's lock, or
// between two messages of a board: the line stops at once and is as it was,
// the run ends with 128 + the signal, and the next run moves the line.
TEST(MoveProgram, ASignalEndsTheRunAtItsNextStepWithTheLineAsItWas) {
  MoveWorld world;
  world.writeHudson(standardHudsonBase());
  ASSERT_TRUE(world.giveFidosysMessagesOfItsOwn());
  world.writeBatch(kBatch);
  const std::map<std::string, std::string> before = world.filesIn("JAM");
  {
    LockHolder holder(world.at("JAM/FIDOSYS.JHR"));
    int waits = 0;
    world.lockWait.sleep = [&](std::chrono::milliseconds) { ++waits; };
    // Board 1 meets no lock, so waits is still 0 and the board is moved in full. Board 10 pauses
    // once, after which the answer is SIGTERM, and the run must end before it pauses again.
    world.endingSignal = [&] { return waits > 0 ? SIGTERM : 0; };
    const MoveResult result = world.run();
    EXPECT_EQ(result.exitCode, 128 + SIGTERM) << result.err;
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(contains(result.err,
                         "tolvex-move: ended by a signal (Terminated). Board 10 is as "
                         "it was before; run tolvex-move again to move it. The line "
                         "before it is done."))
        << result.err;
  }
  EXPECT_EQ(world.filesIn("JAM")["FIDOSYS.JHR"], before.at("FIDOSYS.JHR"));
  // The two functions set in the block refer to a counter that ended with it. This one is cleared
  // here and endingSignal is replaced below; the next run would otherwise call them on a dead
  // variable.
  world.lockWait.sleep = {};

  // Stopped before the third message of board 10: the two written are
  // taken back.
  int asked = 0;
  // The first four questions get 0, the fifth gets SIGINT. The 4 depends on how often the run asks
  // before the third message, so it has to follow any change to those checks.
  world.endingSignal = [&] { return ++asked > 4 ? SIGINT : 0; };
  const MoveResult stopped = world.run();
  EXPECT_EQ(stopped.exitCode, 128 + SIGINT) << stopped.err;
  EXPECT_TRUE(contains(stopped.err, "Board 10 is as it was before")) << stopped.err;
  std::map<std::string, std::string> jam = world.filesIn("JAM");
  // All four files are compared, since taking back only the headers would leave texts or index
  // entries of the two messages behind.
  for (const char* name : {"FIDOSYS.JHR", "FIDOSYS.JDT", "FIDOSYS.JDX", "FIDOSYS.JLR"}) {
    EXPECT_EQ(jam[name], before.at(name)) << name;
  }
  world.endingSignal = {};
  // Neither stopped attempt may have been recorded as done, or this run would skip board 10. The 9
  // messages below are the base's own 2 and 7 moved once.
  const MoveResult again = world.run();
  EXPECT_EQ(again.exitCode, 0) << again.err;
  const std::optional<JamBaseImage> base = world.jam("C:\\JAM\\FIDOSYS");
  ASSERT_TRUE(base);
  EXPECT_EQ(base->messages.size(), 9u);
}

TEST(MoveProgram, DamagedHudsonMessagesAreLeftOutAndNamed) {
  HudsonBaseBuilder builder;
  HudsonMessage good;
  good.board = 10;
  good.text = "A good one.\r";
  builder.add(good);
  // Each damaged message after it, and a good one last. Blocks that two
  // headers claim belong to neither: both messages are left out.
  const HeaderDamage damages[] = {HeaderDamage::blocksOfPrevious, HeaderDamage::blocksPastEnd,
                                  HeaderDamage::boardZero,        HeaderDamage::boardAbove200,
                                  HeaderDamage::boardNotIndexed,  HeaderDamage::dateUnreadable,
                                  HeaderDamage::timeUnreadable};
  // Hudson numbers follow the order of adding: the first good message is 1, the seven damaged ones
  // are 2 to 8 and the last good one is 9. With message 1 drawn in by message 2, eight are left
  // out and one is moved.
  for (const HeaderDamage damage : damages) {
    HudsonMessage message = good;
    message.text = "Damaged.\r";
    message.damage = damage;
    builder.add(message);
  }
  good.text = "The last one.\r";
  builder.add(good);
  MoveWorld world(true);
  world.writeHudson(builder);
  const MoveResult result = world.run({"10", "C:\\JAM\\FIDOSYS"});
  // Damage has an exit code of its own although the move went through, so a caller can tell it
  // from a run without losses.
  EXPECT_EQ(result.exitCode, move_exit::kDamageLeftOut) << result.err;
  // One reason for each of the messages 1 to 8. Those whose header names board 0 or a board above
  // 200 are still reported under board 10, so the header alone does not decide which board a
  // message is handled with.
  const char* reasons[] = {
      "another message claims its text blocks", "another message claims its text blocks",
      "its text blocks lie outside MSGTXT.BBS", "its header names board 0",
      "its header names a board above 200",     "its header names another board than MSGIDX.BBS",
      "its date or time cannot be read",        "its date or time cannot be read",
  };
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(contains(result.err, "board 10, Hudson message " + std::to_string(i + 1) +
                                         " left out: " + reasons[i] + "\n"))
        << i << ": " << result.err;
  }
  EXPECT_TRUE(contains(result.out, ": 1 moved, 8 left out (0 deleted, 8 damaged); new base\n"))
      << result.out;
  EXPECT_TRUE(contains(result.out,
                       "Summary: 1 line, 1 message moved, 8 left out (0 deleted, 8 "
                       "damaged)"))
      << result.out;
  const std::optional<JamBaseImage> base = world.jam("C:\\JAM\\FIDOSYS");
  ASSERT_TRUE(base);
  ASSERT_EQ(base->messages.size(), 1u);
  // The survivor is the message after all the damaged ones, which shows that the run goes on past
  // them.
  EXPECT_EQ(base->messages[0].text, "The last one.\r");
}

// For cron and scripts: no opening lines, no result lines and no bar, but
// every warning, every failure and the summary.
TEST(MoveProgram, AQuietRunSaysOnlyWarningsFailuresAndTheSummary) {
  HudsonBaseBuilder builder;
  HudsonMessage message;
  message.board = 10;
  message.text = "A good one.\r";
  builder.add(message);
  message.damage = HeaderDamage::dateUnreadable;
  builder.add(message);
  message.damage = HeaderDamage::none;
  builder.add(message);
  for (const char* option : {"-q", "--quiet"}) {
    MoveWorld world(true);
    world.writeHudson(builder);
    world.errColumns = 120;  // a terminal, where a run that is not quiet shows its bar
    const MoveResult moved = world.run({option, "10", "C:\\JAM\\FIDOSYS"});
    EXPECT_EQ(moved.exitCode, move_exit::kDamageLeftOut) << moved.err;
    EXPECT_EQ(moved.out,
              "Summary: 1 line, 2 messages moved, 1 left out (0 deleted, 1 damaged), 0 lines "
              "done before\n");
    EXPECT_EQ(moved.err,
              "tolvex-move: board 10, Hudson message 2 left out: its date or time cannot be "
              "read\n");
  }
  MoveWorld world(true);
  world.writeHudson(builder);
  const MoveResult failed = world.run({"-q", "10", "C:\\JAM\\NOWHERE\\BASE"});
  EXPECT_EQ(failed.exitCode, move_exit::kJamBaseFailed) << failed.err;
  EXPECT_EQ(failed.out, "");
  EXPECT_TRUE(contains(failed.err, "Board 10 is as it was before")) << failed.err;
}

TEST(MoveProgram, AProgressBarOnATerminalWhileABoardIsMoved) {
  MoveWorld world(true);
  world.writeHudson(standardHudsonBase());
  world.writeBatch(kBatch);
  world.errColumns = 120;
  const MoveResult result = world.run();
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string full = "\rBoard 10 -> C:\\JAM\\FIDOSYS [" + std::string(40, '#') + "] 100%";
  EXPECT_TRUE(contains(result.err, full)) << result.err;
  // Erased before the line's output: what remains on the terminal's line is blank.
  EXPECT_TRUE(result.err.ends_with("\r" + std::string(full.size() - 1, ' ') + "\r"));
  EXPECT_EQ(result.out.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace tolvex::test
