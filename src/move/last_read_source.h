// Where a run of the move takes the users' last-read pointers from: the
// BBS's user file and LASTREAD.BBS.
//
// LASTREAD.BBS is a file of the Hudson base and lies in its directory. The
// user file is USERS.BBS beside it unless a host path names it (--users).
// Both names are found in any letter case, as DOS finds them, and both
// files are only read, whole, before anything is written. The user file's
// layout is the one asked for, or the one its size tells; where the size
// fits both, USERSIDX.BBS beside it or the MESSAGES.RA of RemoteAccess's
// directory (the variable RA) decides. With neither file there, or only one
// of them beside the Hudson base, no pointers are carried and the run says
// so. A file that is there (or named) but cannot be read stops the run
// before it moves anything, as the Hudson base's own files do: moving
// without the pointers could not be undone by a later run, which skips the
// lines done. A user file whose layout cannot be told, or a named user file
// without LASTREAD.BBS, leaves the pointers out, and the run ends with a
// status that says so.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "formats/hudson/user_file.h"
#include "move/last_read_carry.h"

namespace tolvex {

class Environment;
class HostEncoding;
class HostFileSystem;

/// What the command line asks of the pointers.
struct LastReadRequest {
  /// --no-lastread: no .JLR is touched.
  bool off = false;
  /// The user file's host path, as given.
  std::optional<std::string> usersFile;
  /// The user file's layout; by its size when not given.
  std::optional<UserFileLayout> layout;
  LastReadKey key = LastReadKey::crc;
};

struct LastReadSource {
  /// The users and their pointers, when both files were read.
  std::optional<UsersLastReads> read;
  /// What the run's heading says of the pointers (host text).
  std::string description;
  /// Why pointers that are there cannot be carried (host text); empty when
  /// nothing was refused.
  std::string refusal;
  /// Why a file that is there cannot be read (host text): the run stops.
  std::string failure;
  /// The files read, which no JAM base may be.
  std::vector<NamedFile> files;
};

/// Finds and reads the user file and LASTREAD.BBS as the request says.
LastReadSource findLastReadSource(HostFileSystem& host, DosFiles& files,
                                  const Environment& environment, const HostEncoding& encoding,
                                  const std::string& hudsonDirectory,
                                  const LastReadRequest& request);

}  // namespace tolvex
