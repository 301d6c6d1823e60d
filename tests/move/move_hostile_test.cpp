// build/tolvex-move as a hostile or unlucky system meets it: FIFOs,
// directories and devices under every name it opens, a record that is a
// link or another user's file, two runs at once on one batch, a file size
// limit, and a signal while a board is moved on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <fstream>
#include <functional>

#include "move/move_world.h"
#include "move/real_move.h"
#include "support/tree_snapshot.h"

namespace tolvex::test {
namespace {

const std::vector<std::string> kBatch = {"ZELCONV 1 C:\\JAM\\NETMAIL",
                                         "ZELCONV 10 C:\\JAM\\FIDOSYS"};

std::string lowerCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

/// A world whose current directory is GEcho's: SETUP.GE names the Hudson
/// base C:\HMB, AREAFILE.GE the two areas of the batch.
MoveWorld& withGecho(MoveWorld& world) {
  world.writeHudson(standardHudsonBase());
  world.writeFile("WORK/SETUP.GE", setupNaming("C:\\HMB"));
  AreaFileBuilder areas;
  AreaSpec netmail = jamArea("NETMAIL", 0, "C:\\JAM\\NETMAIL");
  netmail.areaType = area_type::kNetmail;
  areas.add(netmail).add(jamArea("FIDOSYS", 0, "C:\\JAM\\FIDOSYS"));
  world.writeFile("WORK/AREAFILE.GE", areas.bytes());
  world.writeBatch(kBatch);
  return world;
}

/// Whether a process waits inside a write to its standard error, as
/// /proc/<pid>/syscall tells: the call's number, then its first argument.
bool writingToStandardError(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long call = -1;
  std::string descriptor;
  in >> call >> descriptor;
  return call == SYS_write && descriptor == "0x2";
}

std::size_t messagesIn(MoveWorld& world, const std::string& dosPath) {
  std::string error;
  const std::optional<JamBaseImage> base = world.jam(dosPath, &error);
  EXPECT_TRUE(base) << dosPath << ": " << error;
  return base ? base->messages.size() : 0;
}

// Every name the move opens, as each kind of entry that is no regular file:
// refused by name with the exit code of its step, never waited on, and
// nothing but the (empty) record made.
TEST(MoveHostileFiles, AnEntryThatIsNoRegularFileIsRefusedByNameWithoutWaiting) {
  struct Name {
    const char* path;
    int exitCode;
  };
  const Name names[] = {
      {"WORK/RIDARUZU.BAT", move_exit::kBatchUnreadable},
      {"WORK/SETUP.GE", move_exit::kHudsonUnusable},
      {"HMB/MSGINFO.BBS", move_exit::kHudsonUnusable},
      {"HMB/MSGIDX.BBS", move_exit::kHudsonUnusable},
      {"HMB/MSGHDR.BBS", move_exit::kHudsonUnusable},
      {"HMB/MSGTXT.BBS", move_exit::kHudsonUnusable},
      {"WORK/AREAFILE.GE", move_exit::kHudsonUnusable},
      {"WORK/TOLVMOVE.LOG", move_exit::kRecordFailed},
      {"JAM/NETMAIL.JHR", move_exit::kJamBaseFailed},
      {"JAM/NETMAIL.JDT", move_exit::kJamBaseFailed},
      {"JAM/NETMAIL.JDX", move_exit::kJamBaseFailed},
      {"JAM/NETMAIL.JLR", move_exit::kJamBaseFailed},
  };
  struct Kind {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* told;  // what the message says of the entry
  };
  const Kind kinds[] = {
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); },
       "it is no regular file"},
      {"a directory", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0777), 0); },
       "it is a directory"},
      {"a link to a device",
       [](const std::string& path) { ASSERT_EQ(::symlink("/dev/null", path.c_str()), 0); },
       "no regular file"},
  };
  // Each name also in lower case, as the DOS view finds it too.
  for (const Name& name : names) {
    for (const Kind& kind : kinds) {
      for (const bool lowerCase : {false, true}) {
        const std::string fileName = std::string(name.path).substr(5);
        const std::string entry =
            std::string(name.path).substr(0, 5) + (lowerCase ? lowerCased(fileName) : fileName);
        const std::string what = entry + " as " + kind.what;
        MoveWorld world;
        withGecho(world);
        ::unlink(world.at(name.path).c_str());
        kind.make(world.at(entry));
        const TreeSnapshot before = snapshotTree(world.rootPath());
        const RealEnd run = runToEnd(realMove(world));
        EXPECT_TRUE(run.end.exited) << what;
        EXPECT_EQ(run.end.exitCode, name.exitCode) << what << ": " << run.err;
        EXPECT_TRUE(contains(lowerCased(run.err), lowerCased(fileName))) << what << ": " << run.err;
        // A link is told as a link: the record is never read through one.
        const bool linkedRecord =
            fileName == "TOLVMOVE.LOG" && std::string(kind.what) == "a link to a device";
        EXPECT_TRUE(contains(run.err, linkedRecord ? "is a symbolic link" : kind.told))
            << what << ": " << run.err;
        std::vector<std::string> changed = changedEntries(before, snapshotTree(world.rootPath()));
        const std::vector<std::string> expected =
            name.exitCode == move_exit::kJamBaseFailed
                ? std::vector<std::string>{"WORK/TOLVMOVE.LOG"}
                : std::vector<std::string>{};
        EXPECT_EQ(changed, expected) << what;
      }
    }
  }
}

// A JAM base the sysop reached through links is the base: a directory that
// is a link, and base files that are links to files elsewhere, are written
// through. A link that leads nowhere gets no file made through it.
TEST(MoveHostileFiles, LinksTheSysopMadeInTheJamPathAreFollowedButNoFileIsMadeThroughOne) {
  MoveWorld world;
  withGecho(world);
  world.makeDirectory("ELSEWHERE");
  ASSERT_EQ(::symlink(world.at("ELSEWHERE").c_str(), world.at("LINKED").c_str()), 0);
  ASSERT_TRUE(world.giveFidosysMessagesOfItsOwn());
  for (const char* extension : {".JHR", ".JDT", ".JDX", ".JLR"}) {
    const std::string name = std::string("FIDOSYS") + extension;
    ASSERT_EQ(::rename(world.at("JAM/" + name).c_str(), world.at("ELSEWHERE/" + name).c_str()), 0);
    ASSERT_EQ(::symlink(world.at("ELSEWHERE/" + name).c_str(), world.at("JAM/" + name).c_str()), 0);
  }
  world.writeBatch({"ZELCONV 1 C:\\LINKED\\NETMAIL", "ZELCONV 10 C:\\JAM\\FIDOSYS"});
  const RealEnd run = runToEnd(realMove(world));
  EXPECT_EQ(run.end.exitCode, 0) << run.err;
  EXPECT_EQ(messagesIn(world, "C:\\ELSEWHERE\\NETMAIL"), 2u);
  EXPECT_EQ(messagesIn(world, "C:\\JAM\\FIDOSYS"), 9u);
  EXPECT_TRUE(world.exists("ELSEWHERE/FIDOSYS.JHR"));

  MoveWorld dangling;
  withGecho(dangling);
  dangling.makeDirectory("ELSEWHERE");
  ASSERT_EQ(
      ::symlink(dangling.at("ELSEWHERE/MADE.JDT").c_str(), dangling.at("JAM/NETMAIL.JDT").c_str()),
      0);
  const RealEnd refused = runToEnd(realMove(dangling));
  EXPECT_EQ(refused.end.exitCode, move_exit::kJamBaseFailed) << refused.err;
  EXPECT_TRUE(contains(refused.err, "C:\\JAM\\NETMAIL.JDT: it is a link to no regular file"))
      << refused.err;
  EXPECT_FALSE(dangling.exists("ELSEWHERE/MADE.JDT"));
  EXPECT_TRUE(dangling.filesIn("ELSEWHERE").empty());
}

// A JAM base file that is one of the files the run reads (through a link or
// a second name) would get the board's texts appended to it: the line is
// refused before anything is written, and every file stays as it was.
TEST(MoveHostileFiles, AJamBaseFileThatIsAFileTheRunReadsIsRefused) {
  struct Case {
    const char* what;
    const char* target;
    bool hardLink;
    const char* told;
  };
  const Case cases[] = {
      {"a link to MSGTXT.BBS", "HMB/MSGTXT.BBS", false, "the Hudson base's MSGTXT.BBS"},
      {"a second name of AREAFILE.GE", "WORK/AREAFILE.GE", true, "C:\\WORK\\AREAFILE.GE"},
      {"a link to SETUP.GE", "WORK/SETUP.GE", false, "C:\\WORK\\SETUP.GE"},
      {"a link to the batch file", "WORK/RIDARUZU.BAT", false, "RIDARUZU.BAT"},
  };
  for (const Case& c : cases) {
    MoveWorld world;
    withGecho(world);
    ASSERT_EQ(world.run({"11", "C:\\JAM\\NETMAIL"}, false).exitCode, 0) << c.what;
    ::unlink(world.at("WORK/TOLVMOVE.LOG").c_str());
    ::unlink(world.at("JAM/NETMAIL.JDT").c_str());
    const std::string target = world.at(c.target);
    const std::string jdt = world.at("JAM/NETMAIL.JDT");
    ASSERT_EQ(
        c.hardLink ? ::link(target.c_str(), jdt.c_str()) : ::symlink(target.c_str(), jdt.c_str()),
        0)
        << c.what;
    const TreeSnapshot before = snapshotTree(world.rootPath());
    const RealEnd run = runToEnd(realMove(world));
    EXPECT_EQ(run.end.exitCode, move_exit::kJamBaseFailed) << c.what << ": " << run.err;
    EXPECT_TRUE(
        contains(run.err, "C:\\JAM\\NETMAIL.JDT is the same file as " + std::string(c.told)))
        << c.what << ": " << run.err;
    // Refused before anything is written, the record too.
    EXPECT_EQ(changedEntries(before, snapshotTree(world.rootPath())), std::vector<std::string>{})
        << c.what;
  }
}

// The record is written only into a regular file of the user's own with no
// other name: a link to a file elsewhere, a second name of one, or another
// user's file is refused before anything is moved, and left as it is.
struct RecordCase {
  const char* what;
  std::function<bool(MoveWorld&)> make;
  const char* told;
};

constexpr char kSysopNotes[] = "; the sysop's notes\r\n";

void expectRecordRefused(const RecordCase& c) {
  MoveWorld world;
  world.writeHudson(standardHudsonBase());
  world.writeBatch(kBatch);
  world.makeDirectory("OUTSIDE");
  world.writeFile("OUTSIDE/NOTES.TXT", kSysopNotes);
  ASSERT_TRUE(c.make(world)) << c.what << ": the record cannot be made so";
  const TreeSnapshot before = snapshotTree(world.rootPath());
  const MoveResult result = world.run();
  EXPECT_EQ(result.exitCode, move_exit::kRecordFailed) << c.what << ": " << result.err;
  EXPECT_TRUE(contains(result.err, c.told)) << c.what << ": " << result.err;
  EXPECT_TRUE(contains(result.err, "Nothing was moved.")) << c.what << ": " << result.err;
  EXPECT_EQ(changedEntries(before, snapshotTree(world.rootPath())), std::vector<std::string>{})
      << c.what;
}

TEST(MoveHostileFiles, TheRecordIsNeverWrittenThroughALink) {
  const RecordCase cases[] = {
      {"a symbolic link to a file elsewhere",
       [](MoveWorld& world) {
         return ::symlink(world.at("OUTSIDE/NOTES.TXT").c_str(),
                          world.at("WORK/TOLVMOVE.LOG").c_str()) == 0;
       },
       "is a symbolic link"},
      {"a second name of a file elsewhere",
       [](MoveWorld& world) {
         return ::link(world.at("OUTSIDE/NOTES.TXT").c_str(),
                       world.at("WORK/TOLVMOVE.LOG").c_str()) == 0;
       },
       "has another name"},
  };
  for (const RecordCase& c : cases) expectRecordRefused(c);
}

TEST(MoveHostileFiles, TheRecordIsNeverWrittenIntoAnotherUsersFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving the record to another user needs root";
  expectRecordRefused({"another user's file",
                       [](MoveWorld& world) {
                         world.writeFile("WORK/TOLVMOVE.LOG", kSysopNotes);
                         return ::chown(world.at("WORK/TOLVMOVE.LOG").c_str(), 65534, 65534) == 0;
                       },
                       "belongs to another user"});
}

// A second run on a batch while the first is moving it: the first holds the
// record, so the second ends at once and moves nothing; every message ends
// up in its base once.
TEST(MoveHostileFiles, ASecondRunOnTheSameBatchEndsBeforeItMovesAnything) {
  MoveWorld world;
  withGecho(world);
  ASSERT_TRUE(world.giveFidosysMessagesOfItsOwn());
  {
    // The first run moves board 1, then waits for the lock of FIDOSYS.
    LockHolder holder(world.at("JAM/FIDOSYS.JHR"));
    PtyHarness first(realMove(world));
    ASSERT_TRUE(waitUntil(first, [&] {
      return contains(world.readFile("WORK/TOLVMOVE.LOG"), "DONE 1 C:\\JAM\\NETMAIL 2");
    })) << first.standardError();
    const RealEnd second = runToEnd(realMove(world));
    EXPECT_EQ(second.end.exitCode, move_exit::kRecordFailed) << second.err;
    EXPECT_TRUE(
        contains(second.err, "another tolvex-move run holds " + world.at("WORK/TOLVMOVE.LOG")))
        << second.err;
    EXPECT_TRUE(contains(second.err, "Nothing was moved.")) << second.err;
    holder.release();
    const RealEnd end = waitForEnd(first);
    EXPECT_EQ(end.end.exitCode, 0) << end.err;
  }
  EXPECT_EQ(messagesIn(world, "C:\\JAM\\NETMAIL"), 2u);
  EXPECT_EQ(messagesIn(world, "C:\\JAM\\FIDOSYS"), 9u);

  // Two runs started together on a batch with no record yet: one moves, the
  // other ends with the record's refusal or finds every line done.
  for (int round = 0; round < 10; ++round) {
    MoveWorld fresh;
    withGecho(fresh);
    PtyHarness one(realMove(fresh));
    PtyHarness other(realMove(fresh));
    for (PtyHarness* terminal : {&one, &other}) {
      const RealEnd end = waitForEnd(*terminal);
      EXPECT_TRUE(end.end.exitCode == 0 || (end.end.exitCode == move_exit::kRecordFailed &&
                                            contains(end.err, "another tolvex-move run holds")))
          << "round " << round << ": " << end.end.exitCode << " " << end.err;
    }
    EXPECT_EQ(messagesIn(fresh, "C:\\JAM\\NETMAIL"), 2u) << "round " << round;
    EXPECT_EQ(messagesIn(fresh, "C:\\JAM\\FIDOSYS"), 7u) << "round " << round;
  }
}

// A file size limit (`ulimit -f`, SIGXFSZ at its default) that a base's
// text reaches: the write fails as on a full disk, the line stays as it
// was, and the next run moves it.
TEST(MoveHostileFiles, AFileSizeLimitDuringAMoveLeavesTheLineForTheNextRun) {
  MoveWorld world;
  withGecho(world);
  PtyOptions limited = realMove(world);
  limited.fileSizeLimit = 4096;  // board 10's texts are longer
  const RealEnd run = runToEnd(limited);
  ASSERT_TRUE(run.end.exited) << "ended by signal " << run.end.signal;
  EXPECT_EQ(run.end.exitCode, move_exit::kJamBaseFailed) << run.err;
  EXPECT_TRUE(contains(run.err, "Board 10 is as it was before")) << run.err;
  // The base it made stays, put back empty.
  EXPECT_EQ(messagesIn(world, "C:\\JAM\\FIDOSYS"), 0u);
  EXPECT_EQ(world.readFile("JAM/FIDOSYS.JDT"), "");

  const RealEnd again = runToEnd(realMove(world));
  EXPECT_EQ(again.end.exitCode, 0) << again.err;
  EXPECT_TRUE(contains(again.out, "Board 1 -> C:\\JAM\\NETMAIL: done before")) << again.out;
  EXPECT_EQ(messagesIn(world, "C:\\JAM\\NETMAIL"), 2u);
  EXPECT_EQ(messagesIn(world, "C:\\JAM\\FIDOSYS"), 7u);
}

// Ctrl-C or SIGTERM while a board is moved on a terminal: the progress bar
// is erased, the board is as it was, the process ends by the signal, and
// the next run moves the board once.
TEST(MoveHostileFiles, ASignalWhileABoardIsMovedOnATerminalLeavesTheLineForTheNextRun) {
  constexpr unsigned kMessages = 2000;
  HudsonBaseBuilder big;
  HudsonMessage message;
  message.board = 5;
  message.text = std::string(400, 'x') + "\r";
  for (unsigned i = 0; i < kMessages; ++i) big.add(message);
  struct Case {
    const char* what;
    std::function<void(PtyHarness&)> send;
    int signal;
  };
  const Case cases[] = {
      {"Ctrl-C", [](PtyHarness& terminal) { terminal.sendBytes("\x03"); }, SIGINT},
      {"SIGTERM", [](PtyHarness& terminal) { terminal.sendSignal(SIGTERM); }, SIGTERM},
  };
  for (const Case& c : cases) {
    MoveWorld world;
    world.writeHudson(big);
    world.writeBatch({"ZELCONV 5 C:\\JAM\\BIG"});
    PtyOptions options = realMove(world, {"--hudson", world.hudsonDirectory()});
    options.standardErrorToTerminal = true;
    PtyHarness terminal(options);
    // Ctrl-S stops the terminal's output: the run's first draw of the bar,
    // after the board's first message, waits there, so that the signal
    // lands mid-board; Ctrl-Q lets it go on.
    terminal.sendBytes("\x13");
    ASSERT_TRUE(waitUntil(terminal, [&] { return writingToStandardError(terminal.pid()); }))
        << c.what << ": " << terminal.standardError();
    c.send(terminal);
    terminal.sendBytes("\x11");
    const RealEnd end = waitForEnd(terminal);
    EXPECT_FALSE(end.end.exited) << c.what << ": " << terminal.screenText();
    EXPECT_EQ(end.end.signal, c.signal) << c.what;
    // The bar was shown, and is gone from the terminal.
    EXPECT_TRUE(contains(terminal.terminalOutput(), "] 0%")) << c.what;
    const std::string screen = terminal.screenText();
    EXPECT_FALSE(contains(screen, "%")) << c.what << ": the bar stays\n" << screen;
    EXPECT_TRUE(contains(screen, "tolvex-move: ended by a signal")) << c.what << "\n" << screen;
    EXPECT_TRUE(contains(screen, "Board 5 is as it was before")) << c.what << "\n" << screen;
    const std::string record = world.readFile("WORK/TOLVMOVE.LOG");
    EXPECT_TRUE(contains(record, "BEGUN 5 ")) << c.what << ": " << record;
    EXPECT_FALSE(contains(record, "DONE 5 ")) << c.what << ": " << record;
    EXPECT_EQ(messagesIn(world, "C:\\JAM\\BIG"), 0u) << c.what;
    EXPECT_EQ(world.readFile("JAM/BIG.JDT"), "") << c.what;

    const MoveResult again = world.run();
    EXPECT_EQ(again.exitCode, 0) << c.what << ": " << again.err;
    EXPECT_EQ(messagesIn(world, "C:\\JAM\\BIG"), kMessages) << c.what;
  }
}

}  // namespace
}  // namespace tolvex::test
