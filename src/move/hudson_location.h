// Where the Hudson base and GEcho are, for a run of the move.
//
// GEcho's directory is the current directory when it holds SETUP.GE, else
// the directory the variable GE names when SETUP.GE is there. The Hudson
// base is the host directory given with --hudson; else, when GEcho's
// directory is known, the Hudson base path of its SETUP.GE (offset 612),
// mapped through the DOS view; else the current directory, where the
// converter was meant to be run.
//
// SETUP.GE, when GEcho's directory is known, is read once for both what the
// run takes from it: the Hudson base path and the zone of GEcho's main
// address (its AKA list of 32 when the file holds it and the zone is not 0,
// else its older list of 11), which header addresses of zone 0 take.
#pragma once

#include <optional>
#include <string>

#include "move/message_mapping.h"
#include "text/short_string.h"

namespace tolvex {

class DosFiles;
class Environment;
class HostEncoding;
class HostFileSystem;

/// GEcho's directory as a full DOS path ending in "\", when it is found.
std::optional<ShortString> findGechoDirectory(DosFiles& files, const Environment& environment,
                                              const HostEncoding& encoding);

struct GechoSetup {
  /// SETUP.GE's full DOS name.
  ShortString fileName;
  /// The Hudson base path it holds; none when the file is too short.
  std::optional<ShortString> hudsonPath;
  MainZone mainZone;
};

/// SETUP.GE of GEcho's directory; false, with `error` (host text), when it
/// cannot be opened or read, or is of a revision whose layout is not known.
bool readGechoSetup(DosFiles& files, const HostEncoding& encoding,
                    const ShortString& gechoDirectory, GechoSetup& setup, std::string& error);

struct HudsonLocation {
  std::string hostDirectory;
  /// How it was found, for the run's first lines (host text).
  std::string origin;
};

/// The Hudson base's host directory; false, with `error` (host text), when
/// SETUP.GE (read when GEcho's directory is known) cannot give it.
bool locateHudsonBase(DosFiles& files, HostFileSystem& host, const HostEncoding& encoding,
                      const std::optional<std::string>& hudsonOption,
                      const std::optional<GechoSetup>& setup, HudsonLocation& location,
                      std::string& error);

}  // namespace tolvex
