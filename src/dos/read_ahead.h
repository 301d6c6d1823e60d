// ReadAhead: a host file read through a buffer of its own.
//
// A file opened only for reading is read in large blocks and kept at a
// position of its own: the area reader's one small read and one skip per
// area then cost no call to the host at all, instead of two per area for
// the thousands of areas of a large system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolvex {

class HostFileSystem;

class ReadAhead {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  ReadAhead(HostFileSystem& host, int fd) : host_(host), fd_(fd) {}

  /// Reads up to n bytes at the position: the count, fewer at the end of the
  /// file, or -errno when the host refuses before any byte was read.
  long read(void* buffer, std::size_t n);
  /// Moves the position like lseek(2): the new position, or -errno (the
  /// position then stays).
  std::int64_t seek(std::int64_t offset, int whence);
  /// The file's length, or -errno.
  std::int64_t length();
  std::int64_t position() const { return position_; }

 private:
  bool holds(std::int64_t position) const {
    return position >= blockStart_ &&
           position < blockStart_ + static_cast<std::int64_t>(block_.size());
  }

  HostFileSystem& host_;
  int fd_;
  std::int64_t position_ = 0;
  std::int64_t blockStart_ = 0;
  std::vector<unsigned char> block_;
};

}  // namespace tolvex
