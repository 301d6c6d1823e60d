#include "dos/read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/faulty_file_system.h"
#include "support/memory_file_system.h"

namespace tolvex::test {
namespace {

// A file of `size` bytes whose byte i is i modulo 251, so any misplaced
// block shows.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

struct OpenFile {
  explicit OpenFile(std::size_t size) : bytes(patterned(size)) {
    memory.addFile("/f", bytes);
    fd = faulty.open("/f", O_RDONLY, 0);
  }
  MemoryFileSystem memory;
  FaultyFileSystem faulty{memory};
  std::string bytes;
  int fd = -1;
};

TEST(ReadAhead, ReadsAndSkipsAsTheFileHoldsAcrossBlocks) {
  // Records of 244 bytes with 900-byte skips, as an area file of 100
  // connection entries is read, over several blocks.
  OpenFile file(3 * ReadAhead::kBlockSize + 100);
  ReadAhead ahead(file.faulty, file.fd);
  std::string record(244, '\0');
  std::int64_t at = 0;
  while (at + 244 <= static_cast<std::int64_t>(file.bytes.size())) {
    ASSERT_EQ(ahead.read(record.data(), record.size()), 244) << at;
    ASSERT_EQ(record, file.bytes.substr(static_cast<std::size_t>(at), 244)) << at;
    at = ahead.seek(900, SEEK_CUR);
  }
  // Four blocks for some 200 records: the host sees a handful of reads.
  EXPECT_LE(file.faulty.callCount(CallKind::read), 5);
}

TEST(ReadAhead, ShortAtTheEndAndNothingPastIt) {
  OpenFile file(1000);
  ReadAhead ahead(file.faulty, file.fd);
  std::string buffer(300, '\0');
  EXPECT_EQ(ahead.seek(-200, SEEK_END), 800);
  EXPECT_EQ(ahead.read(buffer.data(), buffer.size()), 200);
  EXPECT_EQ(buffer.substr(0, 200), file.bytes.substr(800));
  EXPECT_EQ(ahead.seek(10, SEEK_END), 1010);
  EXPECT_EQ(ahead.read(buffer.data(), buffer.size()), 0);
  EXPECT_EQ(ahead.length(), 1000);
  EXPECT_EQ(ahead.seek(-2000, SEEK_CUR), -EINVAL);
  EXPECT_EQ(ahead.position(), 1010);
}

TEST(ReadAhead, ARefusedReadIsReportedAndAPartialOneCounted) {
  OpenFile file(ReadAhead::kBlockSize + 10);
  file.faulty.failCall(CallKind::read, 2, EIO);
  ReadAhead ahead(file.faulty, file.fd);
  std::string buffer(ReadAhead::kBlockSize + 10, '\0');
  // The first block arrives, the second is refused: a short read.
  EXPECT_EQ(ahead.read(buffer.data(), buffer.size()), static_cast<long>(ReadAhead::kBlockSize));
  file.faulty.failCall(CallKind::read, 3, EIO);
  EXPECT_EQ(ahead.read(buffer.data(), 5), -EIO);
}

}  // namespace
}  // namespace tolvex::test
