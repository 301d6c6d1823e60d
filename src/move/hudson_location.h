// Where the Hudson base and GEcho are, for a run of the move.
//
// GEcho's directory is the current directory when it holds SETUP.GE, else
// the directory the variable GE names when SETUP.GE is there. The Hudson
// base is the host directory given with --hudson; else, when GEcho's
// directory is known, the Hudson base path of its SETUP.GE (offset 612),
// mapped through the DOS view; else the current directory, where the
// converter was meant to be run.
#pragma once

#include <optional>
#include <string>

#include "text/short_string.h"

namespace tolvex {

class DosFiles;
class Environment;
class HostEncoding;
class HostFileSystem;

/// GEcho's directory as a full DOS path ending in "\", when it is found.
std::optional<ShortString> findGechoDirectory(DosFiles& files, const Environment& environment,
                                              const HostEncoding& encoding);

struct HudsonLocation {
  std::string hostDirectory;
  /// How it was found, for the run's first lines (host text).
  std::string origin;
};

/// The Hudson base's host directory; false, with `error` (host text), when
/// SETUP.GE cannot give it.
bool locateHudsonBase(DosFiles& files, HostFileSystem& host, const HostEncoding& encoding,
                      const std::optional<std::string>& hudsonOption,
                      const std::optional<ShortString>& gechoDirectory, HudsonLocation& location,
                      std::string& error);

}  // namespace tolvex
