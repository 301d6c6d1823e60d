/*
 * Checks the step from Linux errors to DOS error codes, then the POSIX file calls themselves
 * against real files in a temporary directory. The calls answer a failure as a negated errno,
 * while the table takes the errno as a positive number together with whether the call was writing.
 * Files are set up and read back through the temporary directory's own helpers, so a write is
 * judged by what is on disk. The lock test also starts child processes, because it asks what other
 * programs may lock.
 */
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dos/host_file_system.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "text/failure.h"

namespace tolvex {
namespace {

// Has to equal the fallback wording of failureText() to the letter. With any other wording the
// inequality that uses it would hold for every code and prove nothing.
constexpr char kNoMessage[] = "No message for this error code";

// The direction of the call matters for some errnos: EIO gives 29 when writing and 30 when
// reading. 12345 stands for an errno the table does not know, which falls to 31.
TEST(ErrnoTableTest, NamedErrnosMapToTheirDosCodes) {
  struct Case {
    int error;
    bool writing;
    int dosCode;
  };
  const std::vector<Case> cases = {
      {ENOENT, false, 2},       {ENOTDIR, false, 3}, {EMFILE, false, 4}, {ENFILE, false, 4},
      {EACCES, true, 5},        {EPERM, true, 5},    {EISDIR, false, 5}, {EBADF, false, 6},
      {ENOMEM, false, 8},       {EROFS, true, 19},   {EIO, true, 29},    {EIO, false, 30},
      {ENOSPC, true, 29},       {EDQUOT, true, 29},  {EFBIG, true, 29},  {EXDEV, true, 17},
      {ENAMETOOLONG, false, 3}, {ELOOP, false, 3},   {EEXIST, true, 5},  {EBUSY, true, 32},
      {ETXTBSY, true, 32},      {ESPIPE, false, 25}, {EINVAL, false, 1}, {12345, false, 31},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dosErrorForErrno(c.error, c.writing), c.dosCode)
        << c.error << " writing " << c.writing;
  }
}

TEST(ErrnoTableTest, NoHostErrorEndsWithoutAMessage) {
  // Every errno Linux defines, and some it does not, reading and writing.
  for (int error = 0; error <= 200; ++error) {
    // Both directions are tried because the same errno may lead to a different code, and either
    // code needs a text.
    for (bool writing : {false, true}) {
      int code = dosErrorForErrno(error, writing);
      EXPECT_NE(failureText(code).str(), kNoMessage) << "errno " << error << " gives " << code;
      EXPECT_GE(code, 1);
      EXPECT_LE(code, 35);
    }
  }
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Declared after dir, since its initializer reads dir.path() and members are built in
  // declaration order.
  PosixFileSystem host{dir.path()};
};

TEST_F(PosixFileSystemTest, ReportsItsWorkingDirectory) {
  EXPECT_EQ(host.currentDirectory(), dir.path());
  PosixFileSystem process;
  EXPECT_FALSE(process.currentDirectory().empty());
  EXPECT_EQ(process.currentDirectory().front(), '/');
}

TEST_F(PosixFileSystemTest, ResultsAreNegatedErrnos) {
  EXPECT_EQ(host.open(dir.at("missing"), O_RDONLY, 0), -ENOENT);
  EXPECT_EQ(host.unlink(dir.at("missing")), -ENOENT);
  EXPECT_EQ(host.rename(dir.at("missing"), dir.at("other")), -ENOENT);
  std::vector<std::string> names;
  EXPECT_EQ(host.listDirectory(dir.at("missing"), names), -ENOENT);
  EXPECT_EQ(host.read(-1, nullptr, 1), -EBADF);
  EXPECT_FALSE(host.inspect(dir.at("missing")).exists);
}

TEST_F(PosixFileSystemTest, FilesAndDirectories) {
  dir.makeDirectory("sub");
  dir.writeFile("a.txt", "abc");
  std::vector<std::string> names;
  ASSERT_EQ(host.listDirectory(dir.path(), names), 0);
  // The host lists entries in no promised order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "sub"})) << "without . and ..";

  HostEntryInfo file = host.inspect(dir.at("a.txt"));
  EXPECT_TRUE(file.exists && file.regular && !file.directory && file.writable);
  EXPECT_EQ(file.size, 3);
  EXPECT_TRUE(host.inspect(dir.at("sub")).directory);

  int fd = host.open(dir.at("a.txt"), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  // The offset returned is the file's length, 3, and leaves the next write to append: "abc"
  // becomes "abcde".
  EXPECT_EQ(host.seek(fd, 0, SEEK_END), 3);
  EXPECT_EQ(host.write(fd, "de", 2), 2);
  EXPECT_EQ(host.sync(fd), 0);
  EXPECT_EQ(host.close(fd), 0);
  EXPECT_EQ(dir.readFile("a.txt"), "abcde");
  EXPECT_EQ(host.rename(dir.at("a.txt"), dir.at("sub/b.txt")), 0);
  EXPECT_EQ(host.unlink(dir.at("sub/b.txt")), 0);
  EXPECT_FALSE(dir.exists("sub/b.txt"));
}

// Whether another process can take an fcntl write lock (the lock other JAM
// programs take), or a lockf lock, on a file's first byte.
bool anotherProcessLocks(const std::string& path, bool withLockf) {
  // The attempt runs in a child, which reports through its exit status: 0 when it got the lock, 1
  // when not. Whatever it locked is released as it exits, so asking changes nothing for the
  // caller.
  const int status = test::statusOfChild([&] {
    const int fd = ::open(path.c_str(), O_RDWR);
    // Zeroed, so l_start is 0; with SEEK_SET and a length of 1 the range is byte 0 alone. A length
    // of 0 would mean up to the end of the file.
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_len = 1;
    // F_TLOCK and F_SETLK fail at once when the range is taken, where the waiting forms would hang
    // the test. lockf counts from the current offset, which is 0 after the open.
    const bool locked =
        fd >= 0 && (withLockf ? ::lockf(fd, F_TLOCK, 1) : ::fcntl(fd, F_SETLK, &range)) == 0;
    ::_exit(locked ? 0 : 1);
  });
  // A child ended by a signal has no exit status to trust and counts as not having locked.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The range lock is the open file's: closing another descriptor of the same
// file, as a reader that looks at a locked base does, leaves it held against
// other processes' fcntl and lockf locks; a second open in the same process
// meets it too; closing its own descriptor gives it back.
TEST_F(PosixFileSystemTest, ARangeLockIsHeldByItsOpenFileAloneUntilThatIsClosed) {
  dir.writeFile("BASE.JHR", std::string(1024, 'x'));
  const std::string path = dir.at("BASE.JHR");
  const int locking = host.open(path, O_RDWR, 0);
  ASSERT_GE(locking, 0);
  ASSERT_EQ(host.lockRange(locking, 0, 1, true), 0);
  // A classic fcntl lock belongs to the process and is dropped when the process closes any
  // descriptor of the file. This open and close would lose such a lock.
  const int reader = host.open(path, O_RDONLY, 0);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(host.close(reader), 0);
  EXPECT_FALSE(anotherProcessLocks(path, false));
  EXPECT_FALSE(anotherProcessLocks(path, true));

  const int second = host.open(path, O_RDWR, 0);
  ASSERT_GE(second, 0);
  // POSIX lets a refused lock answer with either errno.
  const int refused = host.lockRange(second, 0, 1, true);
  EXPECT_TRUE(refused == -EAGAIN || refused == -EACCES) << refused;
  EXPECT_EQ(host.close(second), 0);

  EXPECT_EQ(host.close(locking), 0);
  // Also shows that the child can take the lock when nobody holds it, so the refusals above came
  // from the lock.
  EXPECT_TRUE(anotherProcessLocks(path, false));
}

}  // namespace
}  // namespace tolvex
