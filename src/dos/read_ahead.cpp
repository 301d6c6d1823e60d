/*
 * Serves reads from one block fetched at the current position; seeks from the start or the current
 * position only change a number. The host is asked again once the position leaves the block.
 * Refills and `length` both move the descriptor's own offset, so each refill seeks first. Bytes
 * already in the block are not refreshed when the file changes.
 */
#include "dos/read_ahead.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dos/host_file_system.h"

namespace tolvex {

long ReadAhead::read(void* buffer, std::size_t n) {
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    if (!holds(position_)) {
      const std::int64_t at = host_.seek(fd_, position_, SEEK_SET);
      if (at < 0) return done > 0 ? static_cast<long>(done) : static_cast<long>(at);
      block_.resize(kBlockSize);
      const ssize_t got = host_.read(fd_, block_.data(), block_.size());
      // Cut to what arrived: after a failure or at the end the block is empty, so `holds` is false
      // and the next read asks the host again.
      block_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
      blockStart_ = position_;
      if (got < 0) return done > 0 ? static_cast<long>(done) : static_cast<long>(got);
      if (got == 0) break;  // the end of the file
    }
    const auto offset = static_cast<std::size_t>(position_ - blockStart_);
    const std::size_t count = std::min(n - done, block_.size() - offset);
    std::memcpy(out + done, block_.data() + offset, count);
    done += count;
    position_ += static_cast<std::int64_t>(count);
  }
  return static_cast<long>(done);
}

std::int64_t ReadAhead::seek(std::int64_t offset, int whence) {
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = position_;
  if (whence == SEEK_END) {
    base = length();
    if (base < 0) return base;
  }
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -EINVAL;
  if (base + offset < 0) return -EINVAL;
  position_ = base + offset;
  return position_;
}

std::int64_t ReadAhead::length() {
  // The host file's own position does not matter: every read seeks first.
  return host_.seek(fd_, 0, SEEK_END);
}

}  // namespace tolvex
