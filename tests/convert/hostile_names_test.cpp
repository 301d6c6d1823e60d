// Hostile names: every name tolvex creates, replaces or opens is made a hard
// link or a symbolic link to AREAFILE.GE, a link leading out of the GEcho
// directory, a dangling link, a directory, a FIFO, a device or another
// user's file (some also under the name in lower case), and
// build/tolvex runs on it in a pseudo-terminal, as the test's user and as
// user 65534. Each run either converts, every name it writes replaced whole
// by rename and nothing written through a link, or ends with the step's
// message and exit code before anything changed. Nothing outside the GEcho
// directory ever changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "convert/conversion_fixture.h"
#include "convert/unprivileged_run.h"
#include "support/pty_harness.h"
#include "support/tree_snapshot.h"

namespace tolvex::test {
namespace {

constexpr char kOutsideFile[] = "ELSEWHERE/OUTSIDE.TXT";
constexpr char kEarlierBatch[] = "@ECHO OFF\r\nZELCONV 9 C:\\OLD\\JAM\\EARLIER";
constexpr char kUnableToCreate[] = "Unable to create ZUDAZORO.BAT";
constexpr char kUnableToBackUp[] = "Unable to back up AREAFILE.GE, nothing converted";

enum class Kind {
  hardLinkToAreaFile,
  linkToAreaFile,
  linkOutside,
  danglingLink,
  directory,
  fifo,
  device,
  /// A regular file anyone may write, of another user (needs root): user
  /// 65534's when the run is root's, root's when the run is user 65534's.
  otherUsersFile,
  /// AREAFILE.GE only: a link to AREAFILE.BAK, which holds the area file, as
  /// a restore done with `ln -s` leaves it.
  linkToBackup,
};

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::hardLinkToAreaFile:
      return "a hard link to AREAFILE.GE";
    case Kind::linkToAreaFile:
      return "a link to AREAFILE.GE";
    case Kind::linkOutside:
      return "a link outside";
    case Kind::danglingLink:
      return "a dangling link outside";
    case Kind::directory:
      return "a directory";
    case Kind::fifo:
      return "a FIFO";
    case Kind::device:
      return "a device";
    case Kind::otherUsersFile:
      return "another user's file";
    case Kind::linkToBackup:
      return "a link to AREAFILE.BAK";
  }
  return "?";
}

/// Whether an entry of the kind can be made only by root: a device, and a
/// file given to another user.
bool needsRoot(Kind kind) {
  return kind == Kind::device || kind == Kind::otherUsersFile;
}

/// Puts an entry of a kind at a path of the world; false when that fails.
bool makeEntry(const ConversionWorld& conversion, const std::string& relative, Kind kind) {
  const TempDir& root = conversion.world.root;
  const std::string path = root.at(relative);
  switch (kind) {
    case Kind::hardLinkToAreaFile:
      return ::link(root.at(kAreaFile).c_str(), path.c_str()) == 0;
    case Kind::linkToAreaFile:
      return ::symlink("AREAFILE.GE", path.c_str()) == 0;
    case Kind::linkOutside:
      return ::symlink(root.at(kOutsideFile).c_str(), path.c_str()) == 0;
    case Kind::danglingLink:
      return ::symlink(root.at("ELSEWHERE/GONE.TXT").c_str(), path.c_str()) == 0;
    case Kind::directory:
      return ::mkdir(path.c_str(), 0755) == 0;
    case Kind::fifo:
      return ::mkfifo(path.c_str(), 0644) == 0;
    case Kind::device:
      return ::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
    case Kind::otherUsersFile:
      root.writeFile(relative, kEarlierBatch);
      return ::chmod(path.c_str(), 0666) == 0 &&
             ::lchown(path.c_str(), kUnprivilegedUser, kUnprivilegedUser) == 0;
    case Kind::linkToBackup:
      return ::rename(root.at(kAreaFile).c_str(), root.at("GECHO/AREAFILE.BAK").c_str()) == 0 &&
             ::symlink("AREAFILE.BAK", path.c_str()) == 0;
  }
  return false;
}

/// A name in the GEcho directory (the current directory) and how a run
/// meets it there.
struct NameCase {
  const char* name;
  /// Taken by rename, so a regular file of that name (a hard link) is
  /// replaced; a temporary name must hold nothing but a run's leftover.
  bool replaced;
  int exitCode;
  const char* message;
};

const NameCase kNames[] = {
    {"RIDARUZU.$$$", false, 9, kUnableToCreate}, {"RIDARUZU.BAT", true, 9, kUnableToCreate},
    {"RIDARUZU.BAK", true, 9, kUnableToCreate},  {"RIDARUZU.BK$", false, 9, kUnableToCreate},
    {"AREAFILE.BAK", true, 8, kUnableToBackUp},  {"AREAFILE.BK$", false, 8, kUnableToBackUp},
};

struct Row {
  std::string what;
  std::string name;  // in the GEcho directory
  Kind kind;
  /// 0: the run converts every area.
  int exitCode = 0;
  std::string message;
  /// The run reaches the selection screen (the files it opens at start-up
  /// are sound).
  bool reachesScreen = true;
};

std::vector<Row> rows() {
  std::vector<Row> table;
  for (const NameCase& name : kNames) {
    for (Kind kind :
         {Kind::hardLinkToAreaFile, Kind::linkToAreaFile, Kind::linkOutside, Kind::danglingLink,
          Kind::directory, Kind::fifo, Kind::device, Kind::otherUsersFile}) {
      // A regular file under a name that is taken by rename goes whole; under
      // a temporary name it is no leftover of the run's user, and stays.
      const bool converts =
          name.replaced && (kind == Kind::hardLinkToAreaFile || kind == Kind::otherUsersFile);
      table.push_back({std::string(name.name) + " " + kindName(kind), name.name, kind,
                       converts ? 0 : name.exitCode, converts ? "" : name.message, true});
    }
  }
  // The DOS view finds a name in any letter case: the same name in lower
  // case on the host is met as the name itself.
  for (const NameCase& name : kNames) {
    if (std::string(name.name) == "RIDARUZU.BAT") continue;  // the earlier batch file's name
    std::string lower = name.name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (Kind kind : {Kind::linkOutside, Kind::fifo}) {
      table.push_back(
          {lower + " " + kindName(kind), lower, kind, name.exitCode, name.message, true});
    }
  }
  // The files read at start-up: only a regular file opens, and none waits.
  table.push_back({"AREAFILE.GE a FIFO", "AREAFILE.GE", Kind::fifo, 5,
                   "Unable to open \\GECHO\\AREAFILE.GE", false});
  // Taking the name AREAFILE.BAK would change the file AREAFILE.GE names.
  table.push_back({"AREAFILE.GE a link to AREAFILE.BAK", "AREAFILE.GE", Kind::linkToBackup, 8,
                   kUnableToBackUp, true});
  table.push_back({"SETUP.GE a FIFO", "SETUP.GE", Kind::fifo, 2,
                   "Path to GEcho not found or unable to open \\SETUP.GE", false});
  return table;
}

struct RunEnd {
  bool ended = false;
  int exitCode = -1;
  std::string standardError;
  std::string screen;
};

RunEnd runTolvex(const ConversionWorld& conversion, bool unprivileged, bool reachesScreen) {
  PtyHarness terminal(realRunOptions(conversion, unprivileged));
  RunEnd end;
  if (reachesScreen) {
    if (!terminal.waitForText(22, kCountLine)) {
      end.screen = terminal.screenText();
      end.standardError = terminal.standardError();
      return end;
    }
    terminal.sendKey(key::kF2);
    terminal.sendKey(key::kEnter);
  }
  const auto exit = terminal.waitExit();
  end.ended = exit && exit->exited;
  end.exitCode = end.ended ? exit->exitCode : -1;
  end.standardError = terminal.standardError();
  end.screen = terminal.screenText();
  return end;
}

void runRow(const Row& row, bool unprivileged) {
  const std::string what = row.what + (unprivileged ? " as user 65534" : "");
  ConversionWorld conversion;
  conversion.writeSetup(numberedHudsonAreas(3));
  conversion.world.root.writeFile(kOutsideFile, "outside, not to be written");
  if (row.name != "RIDARUZU.BAT") conversion.world.root.writeFile(kBatchFile, kEarlierBatch);
  const std::string entry = "GECHO/" + row.name;
  if ((row.name == "AREAFILE.GE" || row.name == "SETUP.GE") && row.kind != Kind::linkToBackup) {
    ::unlink(conversion.world.root.at(entry).c_str());
  }
  ASSERT_TRUE(makeEntry(conversion, entry, row.kind)) << what << ": the entry cannot be made";
  if (unprivileged) {
    ASSERT_TRUE(giveToUnprivilegedUser(conversion)) << what;
    if (row.kind == Kind::otherUsersFile) {
      ASSERT_EQ(::lchown(conversion.world.root.at(entry).c_str(), 0, 0), 0) << what;
    }
  }
  const TreeSnapshot before = snapshotTree(conversion.world.root.path());

  const RunEnd end = runTolvex(conversion, unprivileged, row.reachesScreen);
  ASSERT_TRUE(end.ended) << what << ": " << end.standardError << "\n" << end.screen;
  EXPECT_EQ(end.exitCode, row.exitCode) << what << ": " << end.standardError;
  const TreeSnapshot after = snapshotTree(conversion.world.root.path());
  const std::vector<std::string> changed = changedEntries(before, after);
  if (row.exitCode != 0) {
    EXPECT_EQ(end.standardError, "\r\n" + row.message) << what;
    EXPECT_TRUE(changed.empty()) << what << ": " << ::testing::PrintToString(changed);
    return;
  }
  // Converted: the area file in place, the other names replaced whole.
  for (const std::string& path : changed) {
    EXPECT_TRUE(path == kAreaFile || path == "GECHO/AREAFILE.BAK" || path == kBatchFile ||
                path == "GECHO/RIDARUZU.BAK")
        << what << ": " << path << " changed";
  }
  EXPECT_EQ(expectConverterLines(what, conversion.original, conversion.areaFile(),
                                 conversion.batchFile(), {.everyLineConverted = true}),
            3)
      << what;
  EXPECT_EQ(after.at("GECHO/AREAFILE.BAK"), before.at(kAreaFile)) << what;
  const std::string owner = before.at(kAreaFile).substr(0, before.at(kAreaFile).find(' ') + 1);
  EXPECT_TRUE(after.at(kBatchFile).starts_with(owner + "file:@ECHO OFF")) << what;
  // RIDARUZU.BAK, the run's own file, holds the converter lines of the
  // earlier batch file, whoever owned it (none in a link to AREAFILE.GE).
  const auto contentOf = [](const std::string& file) {
    return file.substr(file.find(" file:") + std::string(" file:").size());
  };
  if (before.contains(kBatchFile)) {
    EXPECT_EQ(after.at("GECHO/RIDARUZU.BAK"),
              owner + "file:" + batchFileWith(converterLinesOf(contentOf(before.at(kBatchFile)))))
        << what;
  }
}

TEST(HostileNames, EachNameOfEachKindConvertsWholeOrChangesNothing) {
  for (const Row& row : rows()) {
    if (!needsRoot(row.kind)) runRow(row, false);
  }
}

TEST(HostileNames, EachNameAsADeviceOrAnotherUsersFileConvertsWholeOrChangesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a device or another user's file needs root";
  for (const Row& row : rows()) {
    if (needsRoot(row.kind)) runRow(row, false);
  }
}

// Root passes over the file modes that stop user 65534; run by any other
// user, the tests above are these runs.
TEST(HostileNames, EachNameOfEachKindConvertsWholeOrChangesNothingForUser65534) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run tolvex as user 65534";
  if (!unprivilegedRunsPossible()) GTEST_SKIP() << "setpriv cannot be run here";
  for (const Row& row : rows()) runRow(row, true);
}

}  // namespace
}  // namespace tolvex::test
