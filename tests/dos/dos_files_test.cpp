/*
 * Runs DosFiles against a real temporary directory and checks each outcome from both sides: what
 * the DOS call returns and leaves in lastError(), and what is then on the host disk. A test
 * usually builds its host tree first, then makes a DosView that maps drive letters to it through
 * environment entries. Calls pass from DosFiles through FaultyFileSystem to PosixFileSystem, so a
 * test can make a chosen call fail by its number or count the calls made. Refusals are ordinary
 * results with an error code, while deleteFile raises a failure, which the view records in raised.
 */
#include "dos/dos_files.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dos/environment.h"
#include "dos/host_file_system.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"
#include "text/code_page.h"
#include "text/failure.h"

namespace tolvex {
namespace {

using test::CallKind;
using test::FaultyFileSystem;
using test::TempDir;

// The DOS view of a temporary directory, reached through a fault seam that
// forwards to the real file system unless told otherwise.
struct DosView {
  // The current directory is a host path, and the entries have the form NAME=value, so a test sets
  // its drives the way a user's environment would.
  DosView(const std::string& currentDirectory, std::vector<std::string> environmentEntries)
      : posix(currentDirectory),
        host(posix),
        environment(std::move(environmentEntries)),
        files(host, environment, encoding, failures) {
    // The handler only records the code and returns; it does not stop the failure, so a failed
    // deleteFile still ends in UnhandledFailure. It captures this, so a view must stay at the
    // address where it was built.
    failures.install([this](const Failure& failure) { raised.push_back(failure.code); });
  }

  // Members are built in the order they are declared, whatever the initialiser list says. host
  // needs posix, and files takes host, environment, encoding and failures, so files has to come
  // after all of them.
  PosixFileSystem posix;
  FaultyFileSystem host;
  Environment environment;
  // With this flag set, UTF-8 host names meet code page 437 names: the host bytes C3 A0 answer to
  // the DOS byte 85.
  HostEncoding encoding{true};
  Failures failures;
  // Codes in the order they were raised. It stays empty as long as calls are merely refused, which
  // several tests check.
  std::vector<FailureCode> raised;
  DosFiles files;
};

// Gives each test a fresh tree with one lower-case and one upper-case file name, so that lookups
// have to fold case in both directions.
class DosFilesTest : public ::testing::Test {
 protected:
  // The contents matter to later tests: "header" gives AREAFILE.GE its length of 6 and its first
  // byte 'h'. fido/jam starts empty.
  DosFilesTest() {
    root.makeDirectory("fido/gecho");
    root.makeDirectory("fido/jam");
    root.writeFile("fido/gecho/setup.ge", "\x02");
    root.writeFile("fido/gecho/AREAFILE.GE", "header");
  }

  // A view with drive C: on the temporary directory, current directory inside it.
  DosView& view(const std::string& current = "fido/gecho") {
    // A second call replaces the view and destroys the former one, so a reference from an earlier
    // call must not be used after it.
    view_ = std::make_unique<DosView>(root.at(current),
                                      std::vector<std::string>{"TOLVEX_DRIVE_C=" + root.path()});
    return *view_;
  }

  // Needs a view, so view() has to run first in the test. A lookup without a path becomes a plain
  // string, which lets the tests compare and print every result alike.
  std::string hostPathOf(const std::string& dosName) {
    std::optional<std::string> path = view_->files.hostPath(ShortString(dosName));
    return path ? *path : "<none>";
  }

  // Declared before view_, so the view is destroyed first and never outlives the directory it
  // looks at.
  TempDir root;
  std::unique_ptr<DosView> view_;
};

TEST_F(DosFilesTest, CurrentDriveAndDirectory) {
  // A second directory that does not hold the current one; mapping C: to it takes the letter
  // without matching.
  TempDir other;
  std::filesystem::create_directory_symlink(root.at("fido"), root.at("link"));
  struct Case {
    std::string current;  // host directory
    std::vector<std::string> environment;
    char drive;
    // Either the DOS directory itself, starting with a backslash, or a host path starting with a
    // slash, which the loop below turns into DOS form.
    std::string directory;
  };
  // In the case with two drives, root/fido/jam lies under both C: (root) and D: (root/fido). D: is
  // the deeper one, so the answer is D: with \JAM and not C: with \FIDO\JAM. The second case shows
  // that a slash at the end of a mapping changes nothing.
  const std::vector<Case> cases = {
      {root.at("fido/gecho"), {"TOLVEX_DRIVE_C=" + root.path()}, 'C', "\\FIDO\\GECHO"},
      {root.path(), {"TOLVEX_DRIVE_C=" + root.path() + "/"}, 'C', "\\"},
      // The deepest mapping that holds the current directory wins.
      {root.at("fido/jam"),
       {"TOLVEX_DRIVE_C=" + root.path(), "TOLVEX_DRIVE_D=" + root.at("fido")},
       'D',
       "\\JAM"},
      // A mapping through a link holds the current directory by its real path,
      // as the host reports it, and the other way round.
      {root.at("fido/gecho"), {"TOLVEX_DRIVE_C=" + root.at("link")}, 'C', "\\GECHO"},
      {root.at("link/gecho"), {"TOLVEX_DRIVE_C=" + root.at("fido")}, 'C', "\\GECHO"},
      // No mapping holds it: the first unmapped letter from C: on, the host root.
      {root.at("fido"), {"TOLVEX_DRIVE_C=" + other.path()}, 'D', root.path() + "/FIDO"},
      {root.at("fido"), {}, 'C', root.path() + "/FIDO"},
  };
  for (const Case& c : cases) {
    DosView v(c.current, c.environment);
    EXPECT_EQ(v.files.currentDrive(), c.drive) << c.current;
    std::string expected = c.directory;
    // The temporary path is known only at run time, so the expected text is derived here:
    // /tmp/x/FIDO would become \TMP\X\FIDO.
    if (expected.front() == '/') {
      expected = upperCase(ShortString(expected)).str();
      std::replace(expected.begin(), expected.end(), '/', '\\');
    }
    EXPECT_EQ(v.files.currentDirectory(0).str(), expected) << c.current;
    // Drive numbers count from 1 for A:, so 'C' gives 3; the number 0 used above asks for the
    // current drive.
    unsigned driveNumber = static_cast<unsigned>(c.drive - 'A' + 1);
    EXPECT_EQ(v.files.currentDirectory(driveNumber).str(), expected);
    // Any other drive reports its root as its directory. For C: this asks about 4, which is D:;
    // after 26 there is no next letter, so the check would go back to A:.
    EXPECT_EQ(v.files.currentDirectory(driveNumber == 26 ? 1 : driveNumber + 1).str(), "\\");
  }
}

TEST_F(DosFilesTest, UnmappedLetterIsTheHostRoot) {
  DosView& v = view();
  // Only C: is mapped, so behind E: the full host path has to be given. It is upper-cased as a
  // whole, which means every component, including those of the temporary directory, must be found
  // by folding.
  std::string dosPath = "E:" + root.path() + "/fido/gecho/SETUP.GE";
  EXPECT_TRUE(v.files.fileExists(upperCase(ShortString(dosPath))));
  EXPECT_EQ(hostPathOf("E:\\"), "/");
}

TEST_F(DosFilesTest, ResolvesNamesFoldedBothWays) {
  // Names in mixed case, in capitals and with accents, so that no single change of case applied to
  // the DOS name could find them all.
  root.writeFile("Mixed/Case.Txt", "");
  root.writeFile("UPPER/FILE.TXT", "");
  root.writeFile("voil\xC3\xA0/x", "");    // host "voilà"
  root.writeFile("\xC3\x84rger.txt", "");  // host "Ärger.txt"
  view();
  struct Case {
    std::string dos;
    std::string host;
  };
  // Byte 85 is a small a with grave accent, which has no capital in code page 437 and folds to
  // plain A; that is why both VOILA and voil\x85 find the same directory. Bytes 84 and 8E are the
  // small and capital forms of one letter and fold to each other.
  const std::vector<Case> cases = {
      {"C:\\FIDO\\GECHO\\SETUP.GE", "fido/gecho/setup.ge"},
      {"c:\\fido\\gecho\\areafile.ge", "fido/gecho/AREAFILE.GE"},
      {"c:/fido/gecho/Setup.Ge", "fido/gecho/setup.ge"},
      {"C:\\MIXED\\CASE.TXT", "Mixed/Case.Txt"},
      {"c:\\upper\\file.txt", "UPPER/FILE.TXT"},
      {"C:\\VOILA\\X", "voil\xC3\xA0/x"},
      {"C:\\voil\x85\\X", "voil\xC3\xA0/x"},
      {"C:\\\x8ERGER.TXT", "\xC3\x84rger.txt"},
      {"C:\\\x84rger.txt", "\xC3\x84rger.txt"},
      // A missing last component keeps its name, upper case.
      {"c:\\fido\\jam\\new.jhr", "fido/jam/NEW.JHR"},
      {"c:\\fido\\jam\\voil\x85.jhr", "fido/jam/VOILA.JHR"},
  };
  for (const Case& c : cases) EXPECT_EQ(hostPathOf(c.dos), root.at(c.host)) << c.dos;
  // Only the last component may be missing. A missing directory on the way gives no path at all,
  // and the error speaks of the path, not of the file.
  EXPECT_EQ(hostPathOf("C:\\MISSING\\SETUP.GE"), "<none>");
  EXPECT_EQ(view_->files.lastError(), dos_error::kPathNotFound);
  // A regular file cannot be passed through as if it were a directory.
  EXPECT_EQ(hostPathOf("C:\\FIDO\\GECHO\\SETUP.GE\\X"), "<none>");
}

TEST_F(DosFilesTest, AnExactMatchWinsOverAFoldedOne) {
  // Both names fold to ABC, so folding alone could not tell them apart. This needs a host file
  // system that distinguishes case.
  root.writeFile("both/abc", "lower");
  root.writeFile("both/ABC", "upper");
  view();
  EXPECT_EQ(hostPathOf("C:\\BOTH\\abc"), root.at("both/abc"));
  EXPECT_EQ(hostPathOf("C:\\BOTH\\ABC"), root.at("both/ABC"));
}

TEST_F(DosFilesTest, HostNamesWithoutCodePage437FormMatchNothing) {
  root.writeFile(
      "odd/\xE2\x82\xAC"
      "uro.txt",
      "");  // host "€uro.txt"
  DosView& v = view();
  // Mask 0 leaves out the dot entries, so the euro file is the only candidate, and it does not
  // match even *.*.
  EXPECT_FALSE(v.files.findFirstFile("C:\\ODD\\*.*", 0));
  EXPECT_TRUE(v.files.findFirstFile("C:\\ODD\\*.*", attribute::kAll));  // "." and ".."
  // The euro sign is shown as a question mark elsewhere, but the wildcard must not reach the file
  // through that substitute.
  EXPECT_FALSE(v.files.fileExists("C:\\ODD\\?URO.TXT"));
}

TEST_F(DosFilesTest, RelativePathsAndDotDot) {
  view();
  struct Case {
    std::string dos;
    std::string host;
  };
  // All of these start from fido/gecho. "C:SETUP.GE" has no separator after the colon, so it is
  // relative to the current directory of C: and not to its root. Surplus ".." steps stop at the
  // mapped root, which the empty host name stands for.
  const std::vector<Case> cases = {
      {"SETUP.GE", "fido/gecho/setup.ge"},
      {".\\SETUP.GE", "fido/gecho/setup.ge"},
      {"C:SETUP.GE", "fido/gecho/setup.ge"},
      {"..\\JAM\\A", "fido/jam/A"},
      {"\\FIDO\\.\\GECHO\\..\\GECHO\\AREAFILE.GE", "fido/gecho/AREAFILE.GE"},
      {"C:\\..\\..\\FIDO\\JAM\\B", "fido/jam/B"},  // never above the drive's root
      {"..\\..\\..\\..", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(hostPathOf(c.dos), root.at(c.host)) << c.dos;
}

TEST_F(DosFilesTest, FullPathCompletesAsTruenameWould) {
  DosView& v = view();
  struct Case {
    std::string name;
    std::string full;
  };
  // Completion works on the text and does not ask whether the entries exist: there is no jam
  // inside GECHO. A separator at the end is kept, "C:" alone gives the current directory, and D:,
  // not being the current drive, completes from its root.
  const std::vector<Case> cases = {
      {"jam\\", "C:\\FIDO\\GECHO\\JAM\\"},
      {"..\\jam", "C:\\FIDO\\JAM"},
      {"c:/fido/jam/", "C:\\FIDO\\JAM\\"},
      {"C:", "C:\\FIDO\\GECHO"},
      {"C:\\", "C:\\"},
      {"\\", "C:\\"},
      {"..\\..\\..", "C:\\"},
      {"D:JAM", "D:\\JAM"},
      {"voil\x85\\x", "C:\\FIDO\\GECHO\\VOILA\\X"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(v.files.fullPath(ShortString(c.name)).str(), c.full) << c.name;
}

TEST_F(DosFilesTest, PathsThatReachOneHostEntryShareItsIdentity) {
  // Gives the same directory a second host path, so the identity cannot simply be the path text as
  // it was typed.
  std::filesystem::create_directory_symlink(root.at("fido"), root.at("link"));
  DosView v(root.at("fido/gecho"),
            {"TOLVEX_DRIVE_C=" + root.path(), "TOLVEX_DRIVE_D=" + root.at("fido/jam")});
  // D: is taken by a mapping here, so E: is used for a letter that leads to the host root.
  std::string onE = "E:" + root.at("fido/jam/netmail");  // the host root's letter
  std::replace(onE.begin(), onE.end(), '/', '\\');
  // NETMAIL does not exist in the tree. A name still has an identity before its file is created,
  // as long as its directory is there.
  const std::optional<std::string> netmail = v.files.hostIdentity("C:\\FIDO\\JAM\\NETMAIL");
  // Without this stop the comparisons below could pass with no value on both sides, because two
  // empty optionals are equal.
  ASSERT_TRUE(netmail.has_value());
  for (const std::string& alias :
       {std::string("D:\\NETMAIL"), std::string("d:\\netmail"), std::string("..\\JAM\\NETMAIL"),
        std::string("C:\\LINK\\JAM\\NETMAIL"), onE}) {
    EXPECT_EQ(v.files.hostIdentity(ShortString(alias)), netmail) << alias;
  }
  // The same directory with another name, then the same name in another directory: both parts have
  // to count towards the identity.
  EXPECT_NE(v.files.hostIdentity("C:\\FIDO\\JAM\\LOCAL"), netmail);
  EXPECT_NE(v.files.hostIdentity("C:\\FIDO\\GECHO\\NETMAIL"), netmail);
  // No directory to hold it, or the path names a directory.
  EXPECT_EQ(v.files.hostIdentity("C:\\NOWHERE\\NETMAIL"), std::nullopt);
  EXPECT_EQ(v.files.hostIdentity("C:\\FIDO\\JAM\\"), std::nullopt);
}

TEST_F(DosFilesTest, OpenModes) {
  DosView& v = view();
  // An arbitrary value that lets the next check see whether a refused open wrote to the handle.
  FileHandle handle = 77;
  EXPECT_FALSE(v.files.fileOpen("C:\\FIDO\\GECHO\\MISSING.GE", readOnly, handle));
  EXPECT_EQ(handle, 77) << "a refused open leaves the handle alone";
  EXPECT_EQ(v.files.lastError(), dos_error::kFileNotFound);
  // SETUP.GE exists, so the refusal can only come from the mode number.
  for (int mode : {0, 7, -1}) {
    EXPECT_FALSE(v.files.fileOpen("SETUP.GE", mode, handle)) << mode;
  }
  // A directory is found but cannot be opened, so the code is access denied and not file not
  // found.
  EXPECT_FALSE(v.files.fileOpen("C:\\FIDO", readOnly, handle));
  EXPECT_EQ(v.files.lastError(), dos_error::kAccessDenied);

  // The name is given in lower case on purpose; the host file read back below has it in capitals.
  ASSERT_TRUE(v.files.fileOpen("new.txt", create, handle));
  EXPECT_EQ(handle, 5) << "files get handles from 5 up";
  EXPECT_EQ(v.files.fileWrite(handle, "hello", 5), 5u);
  EXPECT_EQ(v.files.fileSeek(handle, 0, fromStart), 0);
  char buffer[8] = {};
  EXPECT_EQ(v.files.fileRead(handle, buffer, 8), 5u) << "create opens for reading too";
  v.files.fileClose(handle);
  EXPECT_EQ(root.readFile("fido/gecho/NEW.TXT"), "hello") << "created with its upper-case name";

  // writeOnly keeps the old contents and starts at the beginning: writing one byte over "hello"
  // leaves "Jello". A read through this handle gives nothing.
  ASSERT_TRUE(v.files.fileOpen("NEW.TXT", writeOnly, handle));
  EXPECT_EQ(v.files.fileWrite(handle, "J", 1), 1u);
  EXPECT_EQ(v.files.fileRead(handle, buffer, 1), 0u);
  v.files.fileClose(handle);
  EXPECT_EQ(root.readFile("fido/gecho/NEW.TXT"), "Jello");

  // Reading and writing share one position. After two bytes are read it stands at 2, so the L
  // replaces the third character of "Jello".
  ASSERT_TRUE(v.files.fileOpen("new.TXT", readWrite, handle));
  EXPECT_EQ(v.files.fileRead(handle, buffer, 2), 2u);
  EXPECT_EQ(v.files.fileWrite(handle, "L", 1), 1u);
  v.files.fileClose(handle);
  EXPECT_EQ(root.readFile("fido/gecho/NEW.TXT"), "JeLlo");

  // The file is emptied by the open itself, and the handle can then only read, so the write is
  // refused and the read finds no bytes.
  ASSERT_TRUE(v.files.fileOpen("NEW.TXT", createThenRead, handle));
  EXPECT_EQ(v.files.fileWrite(handle, "x", 1), 0u);
  EXPECT_EQ(v.files.fileRead(handle, buffer, 8), 0u);
  v.files.fileClose(handle);
  EXPECT_EQ(root.readFile("fido/gecho/NEW.TXT"), "");

  // Three bytes are put back so that emptying shows: without it the single write would leave "nld"
  // instead of "n".
  root.writeFile("fido/gecho/NEW.TXT", "old");
  ASSERT_TRUE(v.files.fileOpen("NEW.TXT", createThenWrite, handle));
  EXPECT_EQ(v.files.fileRead(handle, buffer, 1), 0u);
  EXPECT_EQ(v.files.fileWrite(handle, "n", 1), 1u);
  v.files.fileClose(handle);
  EXPECT_EQ(root.readFile("fido/gecho/NEW.TXT"), "n");
  // None of the refusals above, neither opens nor reads or writes, counts as a raised failure.
  EXPECT_TRUE(v.raised.empty());
}

/// Whether a step ends within two seconds; run in a child process, so that
/// a step that blocks for good fails the test instead of hanging it.
bool endsInTime(const std::function<void()>& step) {
  // The child gets a copy of the test's memory, so whatever the step changes in the fixture stays
  // in the child. It leaves through _exit, which runs no destructors or exit handlers, so the
  // fixture is torn down once, by the parent.
  const pid_t child = ::fork();
  if (child == 0) {
    step();
    ::_exit(0);
  }
  // At most 200 polls with 10 ms between them, which makes the two seconds. WNOHANG keeps waitpid
  // from blocking, so a stuck child costs no more than this.
  for (int waited = 0; waited < 200; ++waited) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
      // A step reports a wrong result by leaving with another exit code. Death by a signal counts
      // as a failure too.
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ::usleep(10000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // By now the child has been killed and waited for, so neither a blocked process nor a zombie is
  // left behind.
  return false;
}

// Only regular files open, at once: a FIFO would block the open for good, a
// device or directory is no file, and no create goes through a link.
TEST_F(DosFilesTest, OnlyRegularFilesOpenAndNoneWaits) {
  root.writeFile("outside.txt", "outside");
  const std::string gecho = root.at("fido/gecho");
  ASSERT_EQ(::mkfifo((gecho + "/PIPE.GE").c_str(), 0600), 0);
  // Links to a FIFO and to a device, to show that the kind of the target decides and not that of
  // the link.
  ASSERT_EQ(::symlink("PIPE.GE", (gecho + "/TOPIPE.GE").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", (gecho + "/NULL.GE").c_str()), 0);
  ASSERT_EQ(::symlink(root.at("outside.txt").c_str(), (gecho + "/OUTSIDE.GE").c_str()), 0);
  // The target does not exist, so a create that followed this link would bring gone.txt into
  // being; a check below looks for it.
  ASSERT_EQ(::symlink(root.at("gone.txt").c_str(), (gecho + "/DANGLING.GE").c_str()), 0);
  struct Case {
    const char* name;
    int mode;
  };
  std::vector<Case> cases;
  // Four names that must be refused in all six modes, which gives 24 cases.
  for (const char* name : {"PIPE.GE", "TOPIPE.GE", "NULL.GE", "C:\\FIDO"}) {
    for (int mode : {readOnly, create, writeOnly, readWrite, createThenRead, createThenWrite}) {
      cases.push_back({name, mode});
    }
  }
  // Links to a regular or a missing file are tried only in the modes that create, adding 6 cases.
  // Opening an existing file through such a link is allowed, as the end of the test shows.
  for (const char* name : {"OUTSIDE.GE", "DANGLING.GE"}) {
    for (int mode : {create, createThenRead, createThenWrite}) cases.push_back({name, mode});
  }
  for (const Case& c : cases) {
    const std::string what = std::string(c.name) + " mode " + std::to_string(c.mode);
    // Each case runs in a child of its own, so one blocked open does not hold up the rest. Exit
    // code 1 means the file opened, 2 that it was refused with another error.
    EXPECT_TRUE(endsInTime([&] {
      DosView& v = view();
      FileHandle handle = 0;
      if (v.files.fileOpen(ShortString(c.name), c.mode, handle)) ::_exit(1);
      if (v.files.lastError() != dos_error::kAccessDenied) ::_exit(2);
    })) << what;
  }
  // A create that went through the link would have emptied this file, so its contents show that
  // the refusal came before any change.
  EXPECT_EQ(root.readFile("outside.txt"), "outside");
  EXPECT_FALSE(root.exists("gone.txt"));

  // A link to a regular file is read through, as a GEcho file may be linked.
  DosView& v = view();
  FileHandle handle = 0;
  ASSERT_TRUE(v.files.fileOpen("OUTSIDE.GE", readOnly, handle));
  v.files.fileClose(handle);
}

TEST_F(DosFilesTest, CreateRefusesNamesDosCannotHold) {
  DosView& v = view();
  FileHandle handle = 0;
  // Each name breaks a different rule: a blank, nine characters before the dot, a second dot, a
  // plus sign, a four-letter extension, a wildcard.
  for (const char* name : {"A B.TXT", "LONGNAME9.TXT", "A.B.C", "A+B", "X.TEXT", "Q?"}) {
    EXPECT_FALSE(v.files.fileOpen(name, create, handle)) << name;
  }
  EXPECT_TRUE(v.raised.empty()) << "a refused name is a result, not a failure";
  EXPECT_FALSE(root.exists("fido/gecho/A B.TXT"));
}

TEST_F(DosFilesTest, HandlesAreReusedLowestFirst) {
  DosView& v = view();
  FileHandle a = 0, b = 0, c = 0;
  // The same file may be open twice at once, each time with its own handle: a gets 5 and b gets 6.
  ASSERT_TRUE(v.files.fileOpen("SETUP.GE", readOnly, a));
  ASSERT_TRUE(v.files.fileOpen("SETUP.GE", readOnly, b));
  EXPECT_EQ(b, 6);
  // With 5 free and 6 still in use, the next open must take 5, not 7.
  v.files.fileClose(a);
  ASSERT_TRUE(v.files.fileOpen("AREAFILE.GE", readOnly, c));
  EXPECT_EQ(c, 5);
  char byte = 0;
  // The reused number must lead to the new file from its start: 'h' comes from AREAFILE.GE, while
  // SETUP.GE starts with byte 02.
  EXPECT_EQ(v.files.fileRead(c, &byte, 1), 1u);
  EXPECT_EQ(byte, 'h');
  EXPECT_EQ(v.files.fileRead(99, &byte, 1), 0u);
  EXPECT_EQ(v.files.lastError(), dos_error::kInvalidHandle);
}

TEST_F(DosFilesTest, SeekAndEndOfFile) {
  root.writeFile("fido/gecho/EMPTY", "");
  DosView& v = view();
  FileHandle handle = 0;
  ASSERT_TRUE(v.files.fileOpen("EMPTY", readOnly, handle));
  // Position 0 equals length 0, so an empty file is at its end before anything is read.
  EXPECT_TRUE(v.files.fileAtEnd(handle));
  // Seeking past the end is allowed and returns the new position, here 0 + 10.
  EXPECT_EQ(v.files.fileSeek(handle, 10, fromEnd), 10);
  EXPECT_FALSE(v.files.fileAtEnd(handle)) << "beyond the end is not at the end";
  v.files.fileClose(handle);

  ASSERT_TRUE(v.files.fileOpen("AREAFILE.GE", readOnly, handle));
  EXPECT_EQ(v.files.fileLength(handle), 6);
  EXPECT_FALSE(v.files.fileAtEnd(handle));
  // The positions follow from the length 6: 4 from the start, 4 + 1 = 5, then 6 - 2 = 4. The last
  // seek would land at 4 - 10 = -6, so it is refused and returns the unchanged 4.
  EXPECT_EQ(v.files.fileSeek(handle, 4, fromStart), 4);
  EXPECT_EQ(v.files.fileSeek(handle, 1, fromCurrent), 5);
  EXPECT_EQ(v.files.fileSeek(handle, -2, fromEnd), 4);
  EXPECT_EQ(v.files.fileSeek(handle, -10, fromCurrent), 4) << "a refused seek stays";
  char buffer[8] = {};
  // From position 4 only the two bytes "er" remain, although 8 are asked for.
  EXPECT_EQ(v.files.fileRead(handle, buffer, 8), 2u) << "fewer at the end";
  EXPECT_EQ(std::string(buffer, 2), "er");
  EXPECT_TRUE(v.files.fileAtEnd(handle));
  EXPECT_EQ(v.files.fileRead(handle, buffer, 8), 0u);
  // A seek by 0 from the current position reads the position without moving it.
  EXPECT_EQ(v.files.fileSeek(handle, 0, fromCurrent), 6) << "fileAtEnd leaves the position";
}

TEST_F(DosFilesTest, ReadAndWriteRefusalsAndShortWrites) {
  DosView& v = view();
  FileHandle handle = 0;
  ASSERT_TRUE(v.files.fileOpen("OUT.TXT", create, handle));
  // The number selects which call of that kind fails, here the first write on this view.
  v.host.failCall(CallKind::write, 1, ENOSPC);
  EXPECT_EQ(v.files.fileWrite(handle, "abc", 3), 0u);
  EXPECT_EQ(v.files.lastError(), dos_error::kWriteFault);
  // The second write gets one byte through. fileWrite reports that count and still sets the error,
  // so a caller has to compare the result with the length it asked for.
  v.host.shortWrite(2, 1);
  EXPECT_EQ(v.files.fileWrite(handle, "abc", 3), 1u);
  EXPECT_EQ(v.files.lastError(), dos_error::kWriteFault);
  v.host.failCall(CallKind::read, 1, EIO);
  char buffer[4];
  EXPECT_EQ(v.files.fileRead(handle, buffer, 4), 0u);
  EXPECT_EQ(v.files.lastError(), dos_error::kReadFault);
  v.files.fileClose(handle);
  // The failed write left nothing and the short one left its single byte.
  EXPECT_EQ(root.readFile("fido/gecho/OUT.TXT"), "a");
}

// The error code answers for the last call alone: callers read it after a
// refusal without guarding against a code left by an earlier one.
TEST_F(DosFilesTest, EveryCallSetsTheErrorCodeAndASuccessClearsIt) {
  DosView& v = view();
  FileHandle handle = 0;
  ASSERT_TRUE(v.files.fileOpen("OUT.TXT", create, handle));
  // One step with its expected code. Code 0 also means that the call has to succeed, so a single
  // value drives both checks in the loop.
  struct Step {
    const char* what;
    std::function<bool()> call;  // whether the call succeeded
    int error;
  };
  char buffer[4];
  // Refusals and successes alternate, so a code left over from the step before would show at once.
  // The order also matters for the length: 3 bytes from the full write and 1 from the short one
  // make the 4 expected at the end.
  const std::vector<Step> steps = {
      {"refused open",
       [&] {
         FileHandle h = 0;
         return v.files.fileOpen("NONE.TXT", readOnly, h);
       },
       dos_error::kFileNotFound},
      {"write", [&] { return v.files.fileWrite(handle, "abc", 3) == 3; }, 0},
      {"short write",
       [&] {
         // Counting from the calls made so far aims the fault at the next write, however many
         // steps ran before it.
         v.host.shortWrite(v.host.callCount(CallKind::write) + 1, 1);
         return v.files.fileWrite(handle, "abc", 3) == 3;
       },
       dos_error::kWriteFault},
      {"seek", [&] { return v.files.fileSeek(handle, 0, fromStart) == 0; }, 0},
      {"refused read",
       [&] {
         v.host.failCall(CallKind::read, v.host.callCount(CallKind::read) + 1, EIO);
         return v.files.fileRead(handle, buffer, 4) > 0;
       },
       dos_error::kReadFault},
      {"flush", [&] { return v.files.fileFlush(handle); }, 0},
      {"no match", [&] { return v.files.findFirstFile("*.XYZ", attribute::kAll); },
       dos_error::kNoMoreFiles},
      {"a match", [&] { return v.files.findFirstFile("*.GE", attribute::kAll); }, 0},
      {"refused rename", [&] { return v.files.renameFile("NONE.TXT", "OTHER.TXT"); },
       dos_error::kFileNotFound},
      {"length", [&] { return v.files.fileLength(handle) == 4; }, 0},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(step.call(), step.error == 0) << step.what;
    EXPECT_EQ(v.files.lastError(), step.error) << step.what;
  }
  v.files.fileClose(handle);
}

TEST_F(DosFilesTest, FileExistsCountsPlainFilesOnly) {
  // A leading dot marks a host file as hidden, and hidden files do not count as existing here.
  root.writeFile("fido/gecho/.hidden", "");
  DosView& v = view();
  struct Case {
    std::string name;
    bool exists;
  };
  // Folding applies as elsewhere, but a pattern is no name: SETUP.* is false although SETUP.GE
  // would match it.
  const std::vector<Case> cases = {
      {"SETUP.GE", true},         {"c:\\fido\\gecho\\setup.ge", true},
      {"C:\\FIDO\\GECHO", false}, {"C:\\FIDO\\GECHO\\", false},
      {".HIDDEN", false},         {"SETUP.*", false},
      {"MISSING", false},         {"C:\\NOWHERE\\SETUP.GE", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(v.files.fileExists(ShortString(c.name)), c.exists) << c.name;
}

TEST_F(DosFilesTest, FindFirstFileWithAttributeMask) {
  root.makeDirectory("empty");
  root.makeDirectory("fido/jam/SUB");
  root.writeFile("fido/jam/.dotfile", "");
  root.writeFile("fido/jam/FIDOSYS.JHR", "");
  DosView& v = view();
  struct Case {
    std::string pattern;
    unsigned mask;
    bool found;
  };
  // The mask admits further kinds of entries besides plain files. In EMPTY, whose only entries are
  // the two dots, hidden and read-only together find nothing, while the directory bit finds them.
  // With *.TXT even kAll fails, because the dots do not match. A path that ends in a separator
  // names no entry to look for.
  const std::vector<Case> cases = {
      // An existing empty directory holds its "." and "..".
      {"C:\\EMPTY\\*.*", attribute::kAll, true},
      {"C:\\EMPTY\\*.*", 0, false},
      {"C:\\EMPTY\\*.*", attribute::kHidden | attribute::kReadOnly, false},
      {"C:\\EMPTY\\*.*", attribute::kDirectory, true},
      {"C:\\EMPTY\\*.TXT", attribute::kAll, false},
      {"C:\\*.*", attribute::kAll, true},  // a mapped drive's root is a host directory
      {"C:\\MISSING\\*.*", attribute::kAll, false},
      {"C:\\FIDO\\GECHO\\SETUP.GE\\*.*", attribute::kAll, false},
      {"C:\\FIDO\\GECHO\\", attribute::kAll, false},
      {"C:\\FIDO\\JAM\\fidosys.j*", 0, true},
      {"C:\\FIDO\\JAM\\FIDOSYS.JDT", attribute::kAll, false},
      {"C:\\FIDO\\JAM\\SUB", 0, false},
      {"C:\\FIDO\\JAM\\SUB", attribute::kDirectory, true},
      {"C:\\FIDO\\JAM\\.DOTFILE", 0, false},
      {"C:\\FIDO\\JAM\\.DOTFILE", attribute::kHidden, true},
      {"..\\JAM\\*.JHR", 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(v.files.findFirstFile(ShortString(c.pattern), c.mask), c.found)
        << c.pattern << " mask " << c.mask;
  }
}

TEST_F(DosFilesTest, ADirectoryThatMayBePassedButNotListedStillLeadsOn) {
  // C:\FIDO cannot be listed (mode 711 for another user); its GECHO is found
  // on the host by name all the same.
  DosView& v = view();
  v.host.failCall(CallKind::listDirectory, 2, EACCES);
  FileHandle handle = 0;
  // The request says GECHO while the host directory is gecho, so getting past the unlisted
  // directory takes more than trying the name as it was typed.
  ASSERT_TRUE(v.files.fileOpen("C:\\FIDO\\GECHO\\SETUP.GE", readOnly, handle))
      << v.files.lastError();
  v.files.fileClose(handle);
  // A name that is not there is still not found.
  EXPECT_FALSE(v.files.fileOpen("C:\\FIDO\\NOWHERE\\SETUP.GE", readOnly, handle));
}

TEST_F(DosFilesTest, ADrivesRootHasNoDotEntries) {
  root.makeDirectory("empty");
  // D: and C:\EMPTY are the same host directory. The last two checks therefore differ only in how
  // it is reached: as a drive's root without dots, as a subdirectory with them.
  DosView v(root.path(), {"TOLVEX_DRIVE_C=" + root.path(), "TOLVEX_DRIVE_D=" + root.at("empty")});
  // As on DOS, a drive's root holds no "." or "..": the host root (the
  // unmapped drive E:) and a mapped drive's root alike. An empty mapped drive
  // therefore holds nothing at all, while an empty subdirectory holds its dots.
  EXPECT_FALSE(v.files.findFirstFile("E:\\.", attribute::kAll));
  EXPECT_FALSE(v.files.findFirstFile("C:\\.", attribute::kAll));
  EXPECT_FALSE(v.files.findFirstFile("D:\\*.*", attribute::kAll));
  EXPECT_TRUE(v.files.findFirstFile("C:\\EMPTY\\*.*", attribute::kAll));
}

TEST_F(DosFilesTest, DeleteRaisesItsDosError) {
  root.writeFile("fido/jam/PROBE.JHR", "");
  DosView& v = view();
  // The lower-case name deletes the upper-case host file, and a successful delete raises nothing.
  v.files.deleteFile("C:\\FIDO\\JAM\\probe.jhr");
  EXPECT_TRUE(v.raised.empty());
  EXPECT_FALSE(root.exists("fido/jam/PROBE.JHR"));
  EXPECT_FALSE(v.files.fileExists("C:\\FIDO\\JAM\\PROBE.JHR"));

  struct Case {
    std::string name;
    int hostError;  // made to fail at the unlink, 0 for none
    std::string text;
  };
  // The first three causes come from the tree itself, PROBE.JHR having just been deleted. For the
  // others the target exists and the host refuses the unlink, so each host error shows its own DOS
  // text.
  const std::vector<Case> cases = {
      {"C:\\FIDO\\JAM\\PROBE.JHR", 0, "File not found."},
      {"C:\\FIDO\\NOWHERE\\PROBE.JHR", 0, "Path not found."},
      {"C:\\FIDO\\JAM", 0, "Access denied."},
      {"C:\\FIDO\\GECHO\\SETUP.GE", EACCES, "Access denied."},
      {"C:\\FIDO\\GECHO\\SETUP.GE", EROFS, "Disk is write protected."},
      {"C:\\FIDO\\GECHO\\SETUP.GE", EIO, "Write fault."},
  };
  for (const Case& c : cases) {
    v.raised.clear();
    v.host.clearFaults();
    if (c.hostError != 0)
      v.host.failCall(CallKind::unlink, v.host.callCount(CallKind::unlink) + 1, c.hostError);
    // Both have to happen: the handler sees the failure exactly once, and as it merely returns,
    // the exception follows.
    EXPECT_THROW(v.files.deleteFile(ShortString(c.name)), UnhandledFailure) << c.name;
    ASSERT_EQ(v.raised.size(), 1u) << c.name;
    EXPECT_EQ(failureText(v.raised[0]).str(), c.text) << c.name;
  }
  // SETUP.GE was the target of three refused deletes and must have survived them all.
  EXPECT_TRUE(root.exists("fido/gecho/setup.ge"));
}

TEST_F(DosFilesTest, DeleteWithoutHandlerDoesNotGoOn) {
  DosView& v = view();
  // Has no handler installed. The second DosFiles shares the host and environment of the view but
  // reports to this object, so raised plays no part here.
  Failures bare;
  DosFiles lone(v.host, v.environment, v.encoding, bare);
  EXPECT_THROW(lone.deleteFile("C:\\FIDO\\MISSING"), UnhandledFailure);
}

TEST_F(DosFilesTest, CreateUniqueFile) {
  DosView& v = view();
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    ShortString path;
    ASSERT_TRUE(v.files.createUniqueFile("c:\\fido\\jam\\", path));
    std::string text = path.str();
    ASSERT_EQ(text.rfind("C:\\FIDO\\JAM\\", 0), 0u) << text;
    // 12 is the length of C:\FIDO\JAM\, which was checked just before; what remains is the bare
    // name, eight characters without an extension.
    std::string name = text.substr(12);
    ASSERT_EQ(name.size(), 8u);
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::string::npos);
    EXPECT_TRUE(root.exists("fido/jam/" + name));
    EXPECT_TRUE(v.files.fileExists(path)) << "the listing knows the new file";
    names.insert(name);
  }
  // The set drops duplicates, so 20 entries mean that no name was handed out twice.
  EXPECT_EQ(names.size(), 20u);

  // A known value, to show that success overwrites the path and that a refusal leaves it as it
  // was.
  ShortString path = "untouched";
  EXPECT_TRUE(v.files.createUniqueFile("..\\JAM", path)) << "a directory without its backslash";
  EXPECT_EQ(path.str().rfind("C:\\FIDO\\JAM\\", 0), 0u);
  path = "untouched";
  EXPECT_FALSE(v.files.createUniqueFile("C:\\NOWHERE\\", path));
  EXPECT_EQ(path.str(), "untouched");
  EXPECT_FALSE(v.files.createUniqueFile("C:\\FIDO\\GECHO\\SETUP.GE\\", path));
}

TEST_F(DosFilesTest, CreateUniqueFileRetriesOnExistingNamesAndGivesUp) {
  DosView& v = view();
  ShortString path;
  // Two simulated collisions, on the first and second open only. Each leads to another try, so the
  // third open creates the file and the count is 3.
  v.host.addFault({CallKind::open, 1, false, EEXIST, {}, {}});
  v.host.addFault({CallKind::open, 2, false, EEXIST, {}, {}});
  EXPECT_TRUE(v.files.createUniqueFile("C:\\FIDO\\JAM\\", path));
  EXPECT_EQ(v.host.callCount(CallKind::open), 3);

  v.host.clearFaults();
  // Here the third field is true and the fault holds from the first open on, so every try collides
  // and the call has to give up by itself.
  v.host.addFault({CallKind::open, 1, true, EEXIST, {}, {}});
  int opensBefore = v.host.callCount(CallKind::open);
  EXPECT_FALSE(v.files.createUniqueFile("C:\\FIDO\\JAM\\", path));
  EXPECT_EQ(v.host.callCount(CallKind::open) - opensBefore, 100) << "a bounded number of tries";

  v.host.clearFaults();
  // The fault covers a single open, so a retry would have succeeded. The refusal shows that only
  // an existing name leads to another try.
  v.host.failCall(CallKind::open, v.host.callCount(CallKind::open) + 1, EACCES);
  EXPECT_FALSE(v.files.createUniqueFile("C:\\FIDO\\JAM\\", path));
  EXPECT_EQ(v.files.lastError(), dos_error::kAccessDenied);
  EXPECT_TRUE(v.raised.empty());
}

TEST_F(DosFilesTest, UniqueFilesAreCreatedExclusively) {
  DosView& v = view();
  ShortString path;
  ASSERT_TRUE(v.files.createUniqueFile("C:\\FIDO\\JAM\\", path));
  ASSERT_EQ(v.host.diskChanges().size(), 1u);
  // With both flags the host refuses a name that already exists, so checking and creating are one
  // step and two callers cannot be given the same file. Other flags are masked out of the
  // comparison.
  EXPECT_EQ(v.host.diskChanges()[0].flags & (O_CREAT | O_EXCL), O_CREAT | O_EXCL);
}

TEST_F(DosFilesTest, RenameReplacesTheTarget) {
  // The target exists under a lower-case name. The rename must replace that entry and keep its
  // spelling, not add RIDARUZU.BAT beside it.
  root.writeFile("fido/gecho/ridaruzu.bat", "old");
  root.writeFile("fido/gecho/RIDARUZU.$$$", "new");
  DosView& v = view();
  EXPECT_TRUE(v.files.renameFile("RIDARUZU.$$$", "RIDARUZU.BAT"));
  EXPECT_EQ(root.readFile("fido/gecho/ridaruzu.bat"), "new");
  EXPECT_FALSE(root.exists("fido/gecho/RIDARUZU.$$$"));
  EXPECT_FALSE(v.files.fileExists("RIDARUZU.$$$"));
  // This target does not exist yet, so it is created under the upper-case name.
  EXPECT_TRUE(v.files.renameFile("RIDARUZU.BAT", "RIDARUZU.BAK"));
  EXPECT_TRUE(v.files.fileExists("RIDARUZU.BAK"));
  EXPECT_EQ(root.readFile("fido/gecho/RIDARUZU.BAK"), "new");
  EXPECT_FALSE(v.files.renameFile("MISSING", "OTHER"));
  // The source exists, so it is the target that is refused: it holds a blank and is nine
  // characters long.
  EXPECT_FALSE(v.files.renameFile("RIDARUZU.BAK", "NOT VALID"));
}

TEST_F(DosFilesTest, FlushAndDirectorySync) {
  DosView& v = view();
  FileHandle handle = 0;
  ASSERT_TRUE(v.files.fileOpen("OUT.TXT", create, handle));
  EXPECT_TRUE(v.files.fileFlush(handle));
  v.files.fileClose(handle);
  EXPECT_TRUE(v.files.syncDirectory("C:\\FIDO\\GECHO\\"));
  EXPECT_TRUE(v.files.syncDirectory("C:\\FIDO\\GECHO"));
  EXPECT_FALSE(v.files.syncDirectory("C:\\NOWHERE\\"));
  std::vector<std::string> lines = v.host.diskChangeLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "open " + root.at("fido/gecho/OUT.TXT"));
  EXPECT_EQ(lines[1], "sync " + root.at("fido/gecho/OUT.TXT"));
  EXPECT_EQ(lines[2], "sync " + root.at("fido/gecho"));
}

TEST_F(DosFilesTest, EachDirectoryIsListedOnceForManyProbes) {
  DosView& v = view();
  // Every probe is for a different missing name, so a remembered answer for one name would not
  // keep the count down; the listing itself has to be kept.
  for (int i = 0; i < 300; ++i) {
    std::string name = "C:\\FIDO\\JAM\\N" + std::to_string(i) + ".JHR";
    EXPECT_FALSE(v.files.fileExists(ShortString(name)));
  }
  int listings = v.host.callCount(CallKind::listDirectory);
  EXPECT_LE(listings, 3) << "root, FIDO and JAM, each once";

  // Creating and deleting must bring the kept listing up to date. The answers change with the
  // file, yet the number of listings stays as it was after the probes.
  FileHandle handle = 0;
  ASSERT_TRUE(v.files.fileOpen("C:\\FIDO\\JAM\\PROBE", create, handle));
  v.files.fileClose(handle);
  EXPECT_TRUE(v.files.fileExists("C:\\FIDO\\JAM\\probe"));
  v.files.deleteFile("C:\\FIDO\\JAM\\PROBE");
  EXPECT_FALSE(v.files.fileExists("C:\\FIDO\\JAM\\probe"));
  EXPECT_EQ(v.host.callCount(CallKind::listDirectory), listings);
}

TEST_F(DosFilesTest, CurrentDirectoryWithoutCodePage437Form) {
  root.makeDirectory("\xE2\x82\xAC");  // "€"
  DosView v(root.at("\xE2\x82\xAC"), {"TOLVEX_DRIVE_C=" + root.path()});
  // A character without a code is shown as a question mark, so this text cannot be turned back
  // into the host name.
  EXPECT_EQ(v.files.currentDirectory(0).str(), "\\?");
  FileHandle handle = 0;
  root.writeFile("\xE2\x82\xAC/F", "x");
  // Opening F works because relative names start from the host directory itself, not from the text
  // \?. The next check shows that this text does not lead there.
  EXPECT_TRUE(v.files.fileOpen("F", readOnly, handle)) << "relative names still resolve";
  EXPECT_FALSE(v.files.fileExists("C:\\?\\F"));
}

}  // namespace
}  // namespace tolvex
