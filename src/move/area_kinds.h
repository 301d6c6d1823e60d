// The kind of each JAM area, as GEcho's area file tells it.
//
// The record of an area whose message base path is a line's JAM base path
// (the paths completed and compared as the DOS view compares names) gives
// the line's messages their type: netmail, echomail or local. Bad echomail
// holds echomail; personal mail holds copies that are never sent on, so it
// counts as local. Without the area file, or for a path it does not name,
// each message's own netmail attribute decides. The file also tells which
// Hudson boards GEcho still keeps areas in: a line given by hand that moves
// one of them is likely a mistake.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "move/message_mapping.h"
#include "text/short_string.h"

namespace tolvex {

class DosFiles;

class AreaKinds {
 public:
  /// No area file: every message by its attribute.
  AreaKinds() = default;
  enum class Read {
    /// The kinds are the file's.
    read,
    /// No usable area file (none, or one too short for its header): the
    /// kinds stay empty.
    absent,
    /// An entry stands under the name that cannot be opened (a directory, a
    /// FIFO, a device, a file the user may not read): the types would be
    /// guessed, so the run must not go on; `error` says why.
    refused,
  };
  /// Reads AREAFILE.GE in a GEcho directory (a DOS path ending in "\").
  Read read(DosFiles& files, const ShortString& gechoDirectory, std::string& error);

  /// The kind of the area stored at a JAM base path.
  AreaKind kindOf(DosFiles& files, const ShortString& jamPath) const;
  /// The tag of an area GEcho still keeps in a Hudson board (one it does
  /// not drop at its next pack), when there is one.
  std::optional<ShortString> hudsonAreaOf(std::uint16_t board) const;

 private:
  std::map<std::string, AreaKind> kinds_;
  std::map<std::uint16_t, ShortString> hudsonAreas_;
};

}  // namespace tolvex
