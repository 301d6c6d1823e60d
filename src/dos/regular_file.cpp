/*
 * Opens host files so that only regular ones are kept, and puts refusals into words. The check
 * looks at the open descriptor rather than the path, so it holds for the very file opened even if
 * the name changes meanwhile. `openRefusalText` fills in a `RegularFileOpen` by hand to share its
 * wording.
 */
#include "dos/regular_file.h"

#include <fcntl.h>

#include <cstring>

#include "dos/dos_files.h"
#include "text/failure.h"

namespace tolvex {

std::string hostErrorText(int negatedErrno) {
  return std::strerror(-negatedErrno);
}

std::string RegularFileOpen::failureText() const {
  // Tested first, because a directory sets `notRegular` as well.
  if (directory) return "it is a directory";
  if (notRegular && error == 0) return "it is no regular file (a FIFO, a device or a socket)";
  return hostErrorText(error);
}

RegularFileOpen openRegularFile(HostFileSystem& host, const std::string& path, int flags,
                                mode_t mode) {
  RegularFileOpen result;
  const int fd = host.open(path, flags | O_NONBLOCK | O_NOCTTY, mode);
  if (fd < 0) {
    // Linux refuses a directory opened for writing with EISDIR: that is
    // the kind of entry, told as the others are.
    result.directory = fd == -EISDIR;
    result.notRegular = result.directory;
    result.error = result.directory ? 0 : fd;
    return result;
  }
  const HostEntryInfo info = host.inspectOpen(fd);
  if (!info.regular) {
    host.close(fd);
    result.notRegular = true;
    result.directory = info.directory;
    // A failed look at the descriptor carries no errno, so EIO stands in for it.
    result.error = info.exists ? 0 : -EIO;
    return result;
  }
  result.fd = fd;
  result.info = info;
  return result;
}

int readToEnd(HostFileSystem& host, int fd, std::string& content) {
  char buffer[4096];
  for (;;) {
    const ssize_t count = host.read(fd, buffer, sizeof buffer);
    // Zero is the end of the file and becomes the success result; after an error, what was read
    // before stays in `content`.
    if (count <= 0) return static_cast<int>(count);
    content.append(buffer, static_cast<std::size_t>(count));
  }
}

std::string openRefusalText(DosFiles& files, const ShortString& name, int dosError) {
  RegularFileOpen kind;
  switch (files.entryAt(name).kind) {
    case EntryKind::directory:
      kind.directory = true;
      kind.notRegular = true;
      break;
    case EntryKind::other:
      kind.notRegular = true;
      break;
    case EntryKind::link:
      // A link whose target is a regular file falls through to the text of `dosError`.
      if (!files.fileExists(name)) return "it is a link to no regular file";
      break;
    default:
      break;
  }
  return kind.notRegular ? kind.failureText() : failureText(dosError).str();
}

}  // namespace tolvex
