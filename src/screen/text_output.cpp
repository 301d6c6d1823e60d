// Standard output and error on the host: code page 437 text leaves in the
// locale's encoding.
#include "screen/text_output.h"

#include <errno.h>
#include <unistd.h>

namespace tolvex {

void writeAllBytes(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

void HostStream::write(std::string_view dosText) {
  writeAllBytes(fd_, encoding_.toHostReadable(dosText));
}

void HostStream::writeGlyphs(std::string_view dosText) {
  writeAllBytes(fd_, encoding_.glyphsToHost(dosText));
}

bool HostStream::isTerminal() const {
  return isatty(fd_) == 1;
}

}  // namespace tolvex
