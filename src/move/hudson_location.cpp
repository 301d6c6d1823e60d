#include "move/hudson_location.h"

#include "dos/dos_files.h"
#include "dos/drive_map.h"
#include "dos/environment.h"
#include "dos/host_file_system.h"
#include "dos/regular_file.h"
#include "formats/gecho/area_layout.h"
#include "formats/gecho/setup_layout.h"
#include "text/code_page.h"

namespace tolvex {

namespace {

ShortString withSeparator(const ShortString& directory) {
  if (directory.empty() || directory.view().back() == '\\') return directory;
  return ShortString(directory.str() + "\\");
}

// Whether an entry stands under the name SETUP.GE: a file, or something
// else that the open then refuses by name rather than passing over.
bool holdsSetupFile(DosFiles& files, const ShortString& directory) {
  return files.entryAt(ShortString(directory.str() + setup_layout::kSetupFileName)).kind !=
         EntryKind::none;
}

}  // namespace

std::optional<ShortString> findGechoDirectory(DosFiles& files, const Environment& environment,
                                              const HostEncoding& encoding) {
  if (holdsSetupFile(files, ShortString())) {
    const std::string setup = files.fullPath(setup_layout::kSetupFileName).str();
    return ShortString(setup.substr(0, setup.rfind('\\') + 1));
  }
  std::string named = environment.environmentValue("GE", encoding).str();
  named = named.substr(0, named.find(' '));
  if (named.empty()) return std::nullopt;
  const ShortString directory = withSeparator(files.fullPath(ShortString(named)));
  if (!holdsSetupFile(files, directory)) return std::nullopt;
  return directory;
}

bool locateHudsonBase(DosFiles& files, HostFileSystem& host, const HostEncoding& encoding,
                      const std::optional<std::string>& hudsonOption,
                      const std::optional<ShortString>& gechoDirectory, HudsonLocation& location,
                      std::string& error) {
  const std::string current = host.currentDirectory();
  if (hudsonOption) {
    location.hostDirectory = normalizeHostPath(*hudsonOption, current);
    if (location.hostDirectory.empty()) location.hostDirectory = "/";
    location.origin = "given with --hudson";
    return true;
  }
  if (!gechoDirectory) {
    location.hostDirectory = current;
    location.origin = "the current directory";
    return true;
  }
  const ShortString setupName(gechoDirectory->str() + setup_layout::kSetupFileName);
  const std::string shownSetup = encoding.glyphsToHost(setupName.view());
  FileHandle handle = 0;
  if (!files.fileOpen(setupName, readOnly, handle)) {
    error =
        "cannot open " + shownSetup + ": " + openRefusalText(files, setupName, files.lastError());
    return false;
  }
  unsigned char bytes[setup_layout::kHudsonPathOffset + setup_layout::kHudsonPathSize] = {};
  const unsigned got = files.fileRead(handle, bytes, sizeof bytes);
  files.fileClose(handle);
  const std::uint16_t revision = wordAt(bytes, setup_layout::kRevisionOffset);
  if (got < 2 || revision != setup_layout::kKnownRevision) {
    error = shownSetup + " is of revision " + std::to_string(revision) +
            "; only the layout of revision 2 is known";
    return false;
  }
  if (got < sizeof bytes) {
    error = shownSetup + " is too short to hold the Hudson base path";
    return false;
  }
  const ShortString path = textAt(bytes, setup_layout::kHudsonPathOffset);
  if (path.empty()) {
    error = shownSetup + " names no Hudson base path";
    return false;
  }
  const ShortString dosPath = withSeparator(path);
  const std::optional<std::string> hostDirectory = files.hostPath(dosPath);
  if (!hostDirectory || !host.inspect(*hostDirectory).directory) {
    error = "the Hudson base path " + encoding.glyphsToHost(dosPath.view()) + " of " + shownSetup +
            " is no directory on this host (drives are mapped with TOLVEX_DRIVE_<letter>)";
    return false;
  }
  location.hostDirectory = *hostDirectory;
  location.origin =
      "the Hudson base path " + encoding.glyphsToHost(dosPath.view()) + " of " + shownSetup;
  return true;
}

}  // namespace tolvex
