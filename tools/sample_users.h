// The BBS beside the sample's Hudson base: its user file (1016-byte records,
// as RemoteAccess 2 writes them) and LASTREAD.BBS, each user having read
// each board up to a point of their own.
#pragma once

#include "fixtures/bbs_user_files_builder.h"
#include "fixtures/hudson_base_builder.h"

namespace tolvex {

struct SampleUsers {
  UserFileBuilder users;
  LastReadBuilder lastRead;
};

/// The sample's users and their pointers into a Hudson base: the sysop
/// has read all but the last two messages of each board (and her netmail
/// pointer is stale, past the board's end), the point half of each board,
/// two callers less; a deleted user and a second record of a caller's name
/// have read everything, and the newest user nothing (LASTREAD.BBS holds no
/// record for her).
SampleUsers sampleUsers(const HudsonFiles& base);

}  // namespace tolvex
