// Standard output and error on the host: code page 437 text leaves in the
// locale's encoding.
#include "console/screen/text_output.h"

#include <errno.h>
#include <unistd.h>

namespace tolvex {

void HostStream::write(std::string_view dosText) {
  writeBytes(encoding_.toHostReadable(dosText));
}

void HostStream::writeGlyphs(std::string_view dosText) {
  writeBytes(encoding_.glyphsToHost(dosText));
}

void HostStream::writeBytes(const std::string& host) {
  std::size_t done = 0;
  while (done < host.size()) {
    ssize_t written = ::write(fd_, host.data() + done, host.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

bool HostStream::isTerminal() const {
  return isatty(fd_) == 1;
}

}  // namespace tolvex
