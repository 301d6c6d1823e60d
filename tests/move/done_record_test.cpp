// TOLVMOVE.LOG as the record of what is done reads it: its entries, dated
// or of an earlier version without dates, a line that is none, the remnant
// of an entry cut off by the end of a run, and entries a sysop deleted by
// hand to move a line again.
#include "move/done_record.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/host_file_system.h"
#include "support/temp_dir.h"
#include "text/code_page.h"

namespace tolvex::test {
namespace {

constexpr char kNetmail[] = "C:\\JAM\\NETMAIL";
constexpr char kFidosys[] = "C:\\JAM\\FIDOSYS";
/// The local time the record's entries are written at: 2024-03-01 12:00:00.
constexpr std::uint32_t kEntryTime = 1709294400;

class RecordOnDisk {
 public:
  /// Reads the record as a run that moves reads it; false, with `error`.
  bool load(const std::string& content) {
    directory.writeFile("TOLVMOVE.LOG", content);
    record =
        std::make_unique<DoneRecord>(host, encoding, directory.path(), [] { return kEntryTime; });
    return record->load(true, error);
  }
  LineState::Stage stage(std::uint16_t board, const char* path) const {
    return record->stateOf(board, path).stage;
  }

  TempDir directory;
  PosixFileSystem host;
  HostEncoding encoding{true};
  std::unique_ptr<DoneRecord> record;
  std::string error;
};

TEST(DoneRecord, TheLastEntryOfABoardAndPathTellsWhereItsLineStands) {
  RecordOnDisk disk;
  ASSERT_TRUE(
      disk.load("; the record\r\n"
                "BEGUN 1 C:\\JAM\\NETMAIL 2 1024 0 0 0 1\r\n"
                "WRITTEN 1 C:\\JAM\\NETMAIL\r\n"
                "DONE 1 C:\\JAM\\NETMAIL 2\r\n"
                "\r\n"
                "2024-02-29 23:59:58 BEGUN 10 c:\\jam\\fidosys 7 1024 0 0 0 1\r\n"
                "2024-02-29 23:59:59 WRITTEN 10 C:\\JAM\\FIDOSYS\n"))
      << disk.error;
  EXPECT_EQ(disk.stage(1, kNetmail), LineState::Stage::done);
  EXPECT_EQ(disk.record->stateOf(1, kNetmail).moved, 2u);
  // Dated entries and entries without dates alike; paths compare as the DOS
  // view compares names; WRITTEN keeps BEGUN's counts.
  EXPECT_EQ(disk.stage(10, kFidosys), LineState::Stage::written);
  EXPECT_EQ(disk.record->stateOf(10, kFidosys).begun.count, 7u);
  EXPECT_EQ(disk.stage(10, kNetmail), LineState::Stage::none);
  EXPECT_EQ(disk.stage(2, kNetmail), LineState::Stage::none);
}

TEST(DoneRecord, ALineThatIsNoEntryIsRefusedWithItsNumber) {
  const char* const lines[] = {
      "FINISHED 1 C:\\JAM\\NETMAIL 2",
      "DONE 1 C:\\JAM\\NETMAIL",
      "DONE 1 C:\\JAM\\NETMAIL two",
      "DONE 201 C:\\JAM\\NETMAIL 2",
      "BEGUN 1 C:\\JAM\\NETMAIL 2 1024 0 0 0",
      "BEGUN 1 C:\\JAM\\NETMAIL 2 1024 0 0 0 one",
      "WRITTEN 1",
  };
  for (const char* line : lines) {
    RecordOnDisk disk;
    EXPECT_FALSE(disk.load("DONE 1 C:\\JAM\\NETMAIL 2\r\n" + std::string(line) + "\r\n")) << line;
    EXPECT_EQ(disk.error, disk.record->hostPath() + " line 2 is no entry of this record") << line;
  }
}

// A run that ended while it wrote an entry leaves a last line without its
// line break: it does not count, and the next entry, dated, takes its place.
TEST(DoneRecord, AnEntryCutOffDoesNotCountAndTheNextEntryTakesItsPlace) {
  RecordOnDisk disk;
  ASSERT_TRUE(disk.load("DONE 1 C:\\JAM\\NETMAIL 2\r\nDONE 10 C:\\JAM\\FID")) << disk.error;
  EXPECT_EQ(disk.stage(1, kNetmail), LineState::Stage::done);
  EXPECT_EQ(disk.stage(10, kFidosys), LineState::Stage::none);

  ASSERT_TRUE(disk.record->written(10, kFidosys, disk.error)) << disk.error;
  EXPECT_EQ(disk.directory.readFile("TOLVMOVE.LOG"),
            "DONE 1 C:\\JAM\\NETMAIL 2\r\n2024-03-01 12:00:00 WRITTEN 10 C:\\JAM\\FIDOSYS\r\n");
}

// The recovery the record's first line tells of: deleting every line that
// names a board and path moves that line again.
TEST(DoneRecord, EntriesDeletedByHandLeaveTheirLineToBeMovedAgain) {
  RecordOnDisk first;
  ASSERT_TRUE(first.load("")) << first.error;
  BegunLine begun;
  begun.count = 2;
  ASSERT_TRUE(first.record->begun(1, kNetmail, begun, first.error)) << first.error;
  ASSERT_TRUE(first.record->done(1, kNetmail, 2, first.error)) << first.error;
  ASSERT_TRUE(first.record->begun(10, kFidosys, begun, first.error)) << first.error;
  ASSERT_TRUE(first.record->done(10, kFidosys, 2, first.error)) << first.error;
  const std::string written = first.directory.readFile("TOLVMOVE.LOG");
  first.record.reset();

  std::string edited;
  std::size_t start = 0;
  for (std::size_t end; (end = written.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = written.substr(start, end + 1 - start);
    if (line.find(" 1 C:\\JAM\\NETMAIL") == std::string::npos) edited += line;
  }
  RecordOnDisk again;
  ASSERT_TRUE(again.load(edited)) << again.error;
  EXPECT_EQ(again.stage(1, kNetmail), LineState::Stage::none);
  EXPECT_EQ(again.stage(10, kFidosys), LineState::Stage::done);
}

}  // namespace
}  // namespace tolvex::test
