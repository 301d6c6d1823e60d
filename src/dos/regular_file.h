// Opening a regular file of the host without blocking.
//
// A FIFO's open waits for a writer, a terminal's may wait for a carrier, and
// a device or a directory is no file whose bytes a program may take for a
// message base, an area file or a record. Every open of a file the program
// reads or writes goes through `openRegularFile`: the open itself never
// waits, and what it opened is kept only when it is a regular file.
#pragma once

#include <sys/types.h>

#include <string>

#include "dos/host_file_system.h"

namespace tolvex {

class DosFiles;
class ShortString;

/// A file opened by `openRegularFile`, or why it was not.
struct RegularFileOpen {
  /// The descriptor, or -1.
  int fd = -1;
  /// The negated errno of an open the host refused, or of the look at
  /// what opened; 0 otherwise.
  int error = 0;
  /// The entry opened but was not kept, being no regular file (or the host
  /// could not tell what it is: `error` then says why); it was closed again.
  bool notRegular = false;
  /// That entry is a directory.
  bool directory = false;
  /// What the host tells of the open file (its identity, owner, names).
  HostEntryInfo info;

  bool opened() const { return fd >= 0; }
  /// Why the file did not open, as a message says it: the host's text for
  /// its error, or what kind of entry stands under the name.
  std::string failureText() const;
};

/// The host's text for the negated errno a `HostFileSystem` call returned.
std::string hostErrorText(int negatedErrno);

/// Opens `path` with `flags` (O_RDONLY, O_WRONLY or O_RDWR, with O_CREAT,
/// O_EXCL, O_TRUNC or O_NOFOLLOW as the caller needs) without blocking and
/// without taking a terminal as the controlling one; keeps the descriptor
/// only when it is a regular file.
RegularFileOpen openRegularFile(HostFileSystem& host, const std::string& path, int flags,
                                mode_t mode = 0);

/// Appends what is left of an open host file to `content`; 0, or the
/// negated errno of the read that failed.
int readToEnd(HostFileSystem& host, int fd, std::string& content);

/// Why the DOS view refused to open `name` (host text), told as
/// `RegularFileOpen::failureText` tells it: what kind of entry stands under
/// the name when it is no regular file, else the text of `dosError`, the
/// open's DOS error code.
std::string openRefusalText(DosFiles& files, const ShortString& name, int dosError);

}  // namespace tolvex
