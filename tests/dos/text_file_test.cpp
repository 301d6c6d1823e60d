/*
 * Exercises buffered DOS text files from open to close: text gathers in a 1024-byte buffer and
 * reaches the host when that fills, when the file is closed, or when its record goes out of scope.
 * Writes pass from TextFiles through DosFiles and a fault-injecting host to real files in a
 * temporary directory, so a test can refuse or shorten a chosen call and then look at the disk.
 * Failures are noted by a handler and surface as UnhandledFailure, unless the file was opened to
 * keep write errors in its record. A refused open is only a false result.
 */
#include "dos/text_file.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <memory>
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
using text_file_option::kLineBreakBefore;
using text_file_option::kReportWriteFailures;

// The members form a chain in which later ones are built from earlier ones: the directory, the
// real host, the faulty host around it, then the DOS layer and the text files. Their declaration
// order is therefore also the order they need.
class TextFileTest : public ::testing::Test {
 protected:
  TextFileTest() {
    // The handler only notes the code and returns, after which the tests see UnhandledFailure
    // thrown. Tests can thus check both the throw and the code behind it.
    failures.install([this](const Failure& failure) { raised.push_back(failure.code); });
  }

  std::string fileBytes(const std::string& name) { return dir.readFile(name); }

  // The sizes of the writes that reached the host.
  std::vector<std::size_t> writeSizes() const {
    std::vector<std::size_t> sizes;
    for (const test::DiskChange& change : host.diskChanges()) {
      if (change.kind == CallKind::write) sizes.push_back(change.bytes);
    }
    return sizes;
  }

  test::TempDir dir;
  PosixFileSystem posix{dir.path()};
  test::FaultyFileSystem host{posix};
  // Drive C: is mapped to the temporary directory, so a bare name such as OUT.TXT ends up where
  // fileBytes() looks for it.
  Environment environment{{"TOLVEX_DRIVE_C=" + dir.path()}};
  HostEncoding encoding{true};
  Failures failures;
  std::vector<FailureCode> raised;
  DosFiles files{host, environment, encoding, failures};
  TextFiles textFiles{files, failures};
};

// The line break goes in front of a line's text: "A", then CR LF "B", then CR LF and an empty
// text. The last line written therefore has no break after it.
TEST_F(TextFileTest, LineBreakBeforeGivesTheSixBytes) {
  TextFile file;
  ASSERT_TRUE(textFiles.textFileOpen(file, "OUT.BAT", TextFileMode::create, kLineBreakBefore));
  textFiles.textFileWrite(file, "A");
  textFiles.textFileWriteLine(file, "B");
  textFiles.textFileWriteLine(file, "");
  textFiles.textFileClose(file);
  EXPECT_EQ(fileBytes("OUT.BAT"), "A\r\nB\r\n");
  EXPECT_TRUE(raised.empty());
}

TEST_F(TextFileTest, WithoutLineBreakBeforeLinesAreTheirTextAlone) {
  TextFile file;
  ASSERT_TRUE(textFiles.textFileOpen(file, "OUT.TXT", TextFileMode::create, 0));
  textFiles.textFileWriteLine(file, "one");
  textFiles.textFileWriteLine(file, "two");
  textFiles.textFileClose(file);
  EXPECT_EQ(fileBytes("OUT.TXT"), "onetwo") << "no line end, no end-of-file byte";
}

TEST_F(TextFileTest, CreateEmptiesAnExistingFile) {
  dir.writeFile("OUT.TXT", "old contents");
  TextFile file;
  // The lower-case name has to find the existing upper-case file, since DOS names ignore case
  // while the host's do not.
  ASSERT_TRUE(textFiles.textFileOpen(file, "out.txt", TextFileMode::create, 0));
  textFiles.textFileWrite(file, "new");
  textFiles.textFileClose(file);
  EXPECT_EQ(fileBytes("OUT.TXT"), "new");
}

TEST_F(TextFileTest, BufferReachesTheFileIn1024ByteWrites) {
  TextFile file;
  ASSERT_TRUE(textFiles.textFileOpen(file, "BIG.TXT", TextFileMode::create, 0));
  std::string expected;
  // Each chunk is 201 bytes. Five make 1005, so the sixth fills the buffer with its first 19 bytes
  // and causes the one write of 1024. Ten make 2010, which leaves 986 for the close.
  ShortString chunk(std::string(200, 'x') + "|");
  for (int i = 0; i < 10; ++i) {
    textFiles.textFileWrite(file, chunk);
    expected += chunk.str();
  }
  EXPECT_EQ(writeSizes(), (std::vector<std::size_t>{1024})) << "one write when the buffer filled";
  EXPECT_EQ(fileBytes("BIG.TXT").size(), 1024u);
  textFiles.textFileClose(file);
  EXPECT_EQ(writeSizes(), (std::vector<std::size_t>{1024, 986}));
  EXPECT_EQ(fileBytes("BIG.TXT"), expected);
}

TEST_F(TextFileTest, ExactlyFullBufferIsWrittenOnce) {
  TextFile file;
  ASSERT_TRUE(textFiles.textFileOpen(file, "FULL.TXT", TextFileMode::create, 0));
  // Four strings of 255 bytes, the longest a ShortString holds, make 1020; "abcd" brings the
  // buffer to exactly 1024. The close must not add an empty write.
  for (int i = 0; i < 4; ++i) textFiles.textFileWrite(file, ShortString(std::string(256 - 1, 'a')));
  textFiles.textFileWrite(file, "abcd");
  textFiles.textFileClose(file);
  EXPECT_EQ(writeSizes(), (std::vector<std::size_t>{1024}));
  EXPECT_EQ(fileBytes("FULL.TXT").size(), 1024u);
}

TEST_F(TextFileTest, AHundredOpenFilesFillTheTable) {
  // Held by pointer so that each record keeps its address while the vector grows; the records stay
  // open and in the table meanwhile.
  std::vector<std::unique_ptr<TextFile>> open;
  for (int i = 0; i < 100; ++i) {
    open.push_back(std::make_unique<TextFile>());
    ASSERT_TRUE(textFiles.textFileOpen(*open.back(), ShortString("F" + std::to_string(i)),
                                       TextFileMode::create, 0));
  }
  TextFile extra;
  // A full table is a raised failure and not a false result, and it leaves no file EXTRA behind on
  // the disk.
  EXPECT_THROW(textFiles.textFileOpen(extra, "EXTRA", TextFileMode::create, 0), UnhandledFailure);
  EXPECT_EQ(raised, std::vector<FailureCode>{failure::kCallBackTableFull});
  EXPECT_FALSE(dir.exists("EXTRA"));

  // Closing one file frees its place, so the same record can now be opened.
  textFiles.textFileClose(*open.front());
  EXPECT_TRUE(textFiles.textFileOpen(extra, "EXTRA", TextFileMode::create, 0));
  textFiles.closeAll();
}

TEST_F(TextFileTest, RecordsNeverOpenedAndClosedFiles) {
  // A record that was never opened raises on each use, unlike one that was opened and closed,
  // which ignores them.
  TextFile never;
  EXPECT_THROW(textFiles.textFileWrite(never, "x"), UnhandledFailure);
  EXPECT_THROW(textFiles.textFileWriteLine(never, "x"), UnhandledFailure);
  EXPECT_THROW(textFiles.textFileClose(never), UnhandledFailure);
  EXPECT_EQ(raised, std::vector<FailureCode>(3, failure::kTextFileNotOpened));

  raised.clear();
  TextFile file;
  ASSERT_TRUE(textFiles.textFileOpen(file, "C.TXT", TextFileMode::create, 0));
  textFiles.textFileWrite(file, "kept");
  textFiles.textFileClose(file);
  textFiles.textFileWrite(file, "lost");
  textFiles.textFileClose(file);
  EXPECT_TRUE(raised.empty()) << "a closed file takes writes and closes silently";
  EXPECT_EQ(fileBytes("C.TXT"), "kept");
}

TEST_F(TextFileTest, RefusedOpenIsAResult) {
  TextFile file;
  EXPECT_FALSE(textFiles.textFileOpen(file, "C:\\NOWHERE\\X.TXT", TextFileMode::create, 0));
  EXPECT_FALSE(textFiles.textFileOpen(file, "BAD NAME", TextFileMode::create, 0));
  EXPECT_TRUE(raised.empty());
  // After a refused open the record still counts as never opened.
  EXPECT_THROW(textFiles.textFileWrite(file, "x"), UnhandledFailure);
  EXPECT_EQ(raised, std::vector<FailureCode>{failure::kTextFileNotOpened});
}

TEST_F(TextFileTest, RefusedWriteOutIsRaisedWithItsDosError) {
  TextFile file;
  ASSERT_TRUE(textFiles.textFileOpen(file, "OUT.TXT", TextFileMode::create, 0));
  textFiles.textFileWrite(file, "data");
  // The four bytes are still in the buffer here, so the first host write happens inside the close,
  // and that is where the failure appears.
  host.failCall(CallKind::write, 1, ENOSPC);
  EXPECT_THROW(textFiles.textFileClose(file), UnhandledFailure);
  EXPECT_EQ(raised, std::vector<FailureCode>{dos_error::kWriteFault});
}

TEST_F(TextFileTest, ShortWriteOutGoesUnnoticedWithoutReporting) {
  TextFile file;
  ASSERT_TRUE(textFiles.textFileOpen(file, "OUT.TXT", TextFileMode::create, 0));
  textFiles.textFileWrite(file, "data");
  // The first write takes only 2 of the 4 bytes. Without kReportWriteFailures the shortfall is
  // neither raised nor retried.
  host.shortWrite(1, 2);
  textFiles.textFileClose(file);
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(fileBytes("OUT.TXT"), "da");
}

TEST_F(TextFileTest, RefusedCloseIsRaised) {
  TextFile file;
  ASSERT_TRUE(textFiles.textFileOpen(file, "OUT.TXT", TextFileMode::create, 0));
  // Nothing was written, so the close itself is the only call that can fail. The record must still
  // end up closed.
  host.failCall(CallKind::close, 1, EIO);
  EXPECT_THROW(textFiles.textFileClose(file), UnhandledFailure);
  EXPECT_EQ(raised, std::vector<FailureCode>{dos_error::kWriteFault});
  EXPECT_FALSE(file.open);
}

TEST_F(TextFileTest, ReportedWriteFailuresAreKeptNotRaised) {
  struct Case {
    const char* what;
    bool shortWrite;
    int error;
    int expected;
  };
  const std::vector<Case> cases = {
      {"refused", false, ENOSPC, dos_error::kWriteFault},
      {"refused read-only", false, EROFS, dos_error::kWriteProtected},
      {"short", true, 0, dos_error::kWriteFault},
  };
  for (const Case& c : cases) {
    host.clearFaults();
    TextFile file;
    ASSERT_TRUE(textFiles.textFileOpen(file, "R.TXT", TextFileMode::create,
                                       kLineBreakBefore | kReportWriteFailures));
    // Faults are numbered by call, so the number is worked out from the calls made so far,
    // whatever earlier cases have used.
    int firstWrite = host.callCount(CallKind::write) + 1;
    if (c.shortWrite) {
      host.shortWrite(firstWrite, 100);
    } else {
      host.failCall(CallKind::write, firstWrite, c.error);
    }
    // Twelve lines of 202 bytes, line break included, make 2424: two full buffers and a rest of
    // 376 for the close. That would be three writes, but after the first one fails the others must
    // not reach the host.
    for (int i = 0; i < 12; ++i)
      textFiles.textFileWriteLine(file, ShortString(std::string(200, 'z')));
    EXPECT_EQ(file.writeError, c.expected) << c.what;
    textFiles.textFileClose(file);
    // The close must leave the first error in place, as the caller may look at it only afterwards.
    EXPECT_EQ(file.writeError, c.expected) << c.what;
    EXPECT_EQ(host.callCount(CallKind::write) - firstWrite + 1, 1)
        << c.what << ": later write-outs are skipped";
    EXPECT_TRUE(raised.empty()) << c.what;
  }
}

TEST_F(TextFileTest, CloseAllWritesOutWhatIsOpen) {
  TextFile first, second;
  ASSERT_TRUE(textFiles.textFileOpen(first, "ONE.TXT", TextFileMode::create, 0));
  ASSERT_TRUE(textFiles.textFileOpen(second, "TWO.TXT", TextFileMode::create, kLineBreakBefore));
  textFiles.textFileWrite(first, "1");
  textFiles.textFileWriteLine(second, "2");
  textFiles.closeAll();
  EXPECT_EQ(fileBytes("ONE.TXT"), "1");
  EXPECT_EQ(fileBytes("TWO.TXT"), "\r\n2");
  EXPECT_FALSE(first.open);
  // A second call finds nothing open and must do nothing.
  textFiles.closeAll();
  EXPECT_TRUE(raised.empty());
}

TEST_F(TextFileTest, ARecordGoneWhileOpenLeavesNothingBehind) {
  {
    // Leaving the scope with the file open has to write out the buffer and take the record off the
    // table, or closeAll() would reach a destroyed object.
    TextFile local;
    ASSERT_TRUE(textFiles.textFileOpen(local, "GONE.TXT", TextFileMode::create, 0));
    textFiles.textFileWrite(local, "written");
  }
  EXPECT_EQ(fileBytes("GONE.TXT"), "written");
  textFiles.closeAll();  // must not meet the record that is gone
  TextFile next;
  ASSERT_TRUE(textFiles.textFileOpen(next, "NEXT.TXT", TextFileMode::create, 0));
  textFiles.textFileClose(next);
  EXPECT_TRUE(raised.empty());
}

}  // namespace
}  // namespace tolvex
