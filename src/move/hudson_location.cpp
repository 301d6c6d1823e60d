/*
 * Finds GEcho's directory, reads its setup file and settles the Hudson base's directory from the
 * result, in that order. The directory is handed on with its closing backslash, since file names
 * are appended to it as they are. The last step takes the option first, then the setup, then the
 * current directory; a setup that gives no usable path is an error and does not fall back to the
 * current directory.
 */
#include "move/hudson_location.h"

#include <span>

#include "dos/dos_files.h"
#include "dos/drive_map.h"
#include "dos/environment.h"
#include "dos/host_file_system.h"
#include "dos/regular_file.h"
#include "formats/gecho/area_layout.h"
#include "formats/gecho/setup_layout.h"
#include "formats/little_endian.h"
#include "text/code_page.h"

namespace tolvex {

namespace {

ShortString withSeparator(const ShortString& directory) {
  // An empty directory stays empty: a lone backslash would name the root of the drive instead.
  if (directory.empty() || directory.view().back() == '\\') return directory;
  return ShortString(directory.str() + "\\");
}

// Whether an entry stands under the name SETUP.GE: a file, or something
// else that the open then refuses by name rather than passing over.
bool holdsSetupFile(DosFiles& files, const ShortString& directory) {
  return files.entryAt(ShortString(directory.str() + setup_layout::kSetupFileName)).kind !=
         EntryKind::none;
}

// The zone of the main address at `offset`, when the file holds it.
std::uint16_t zoneAt(std::span<const unsigned char> bytes, std::size_t offset) {
  // An address the file ends before reads as zone 0, so the caller treats a short file and an
  // unset zone alike.
  if (bytes.size() < offset + setup_layout::kAddressSize) return 0;
  return wordAt(bytes, offset);
}

}  // namespace

std::optional<ShortString> findGechoDirectory(DosFiles& files, const Environment& environment,
                                              const HostEncoding& encoding) {
  // With an empty directory the bare file name is looked up, which means the current directory.
  if (holdsSetupFile(files, ShortString())) {
    const std::string setup = files.fullPath(setup_layout::kSetupFileName).str();
    // Keeps everything up to and including the last backslash: "C:\GECHO\SETUP.GE" gives
    // "C:\GECHO\".
    return ShortString(setup.substr(0, setup.rfind('\\') + 1));
  }
  std::string named = environment.environmentValue("GE", encoding).str();
  // Only the text before the first blank counts, so a value that begins with a blank is treated as
  // unset.
  named = named.substr(0, named.find(' '));
  if (named.empty()) return std::nullopt;
  const ShortString directory = withSeparator(files.fullPath(ShortString(named)));
  if (!holdsSetupFile(files, directory)) return std::nullopt;
  return directory;
}

bool readGechoSetup(DosFiles& files, const HostEncoding& encoding,
                    const ShortString& gechoDirectory, GechoSetup& setup, std::string& error) {
  setup.fileName = ShortString(gechoDirectory.str() + setup_layout::kSetupFileName);
  const std::string shownSetup = encoding.glyphsToHost(setup.fileName.view());
  FileHandle handle = 0;
  if (!files.fileOpen(setup.fileName, readOnly, handle)) {
    error = "cannot open " + shownSetup + ": " +
            openRefusalText(files, setup.fileName, files.lastError());
    return false;
  }
  // Zeroed because the revision is taken from the buffer before the number of bytes read is
  // checked. The buffer ends with the main address, and nothing after that is read.
  unsigned char buffer[setup_layout::kMainAddressOffset + setup_layout::kAddressSize] = {};
  const unsigned got = files.fileRead(handle, buffer, sizeof buffer);
  files.fileClose(handle);
  const std::span<const unsigned char> bytes(buffer, got);
  const std::uint16_t revision = wordAt(buffer, setup_layout::kRevisionOffset);
  if (got < 2 || revision != setup_layout::kKnownRevision) {
    error = shownSetup + " is of revision " + std::to_string(revision) +
            "; only the layout of revision 2 is known";
    return false;
  }
  constexpr std::size_t kHudsonPathEnd =
      setup_layout::kHudsonPathOffset + setup_layout::kHudsonPathSize;
  // The path is taken only when its whole field was read. Otherwise it stays unset, which
  // locateHudsonBase reports as a file that is too short, apart from a path that is there but
  // empty.
  if (got >= kHudsonPathEnd) {
    // A path that fills its field without a NUL ends with the field.
    setup.hudsonPath = textAt(bytes.first(kHudsonPathEnd), setup_layout::kHudsonPathOffset);
  }
  const std::uint16_t mainZone = zoneAt(bytes, setup_layout::kMainAddressOffset);
  // When both lists give 0, the main zone is left at 0 and the read still succeeds.
  setup.mainZone.zone =
      mainZone != 0 ? mainZone : zoneAt(bytes, setup_layout::kOldMainAddressOffset);
  return true;
}

bool locateHudsonBase(DosFiles& files, HostFileSystem& host, const HostEncoding& encoding,
                      const std::optional<std::string>& hudsonOption,
                      const std::optional<GechoSetup>& setup, HudsonLocation& location,
                      std::string& error) {
  const std::string current = host.currentDirectory();
  // The option decides alone: the setup is not consulted, and whether the directory exists is not
  // checked here, unlike for a path from the setup.
  if (hudsonOption) {
    location.hostDirectory = normalizeHostPath(*hudsonOption, current);
    if (location.hostDirectory.empty()) location.hostDirectory = "/";
    location.origin = "given with --hudson";
    return true;
  }
  if (!setup) {
    location.hostDirectory = current;
    location.origin = "the current directory";
    return true;
  }
  const std::string shownSetup = encoding.glyphsToHost(setup->fileName.view());
  if (!setup->hudsonPath) {
    error = shownSetup + " is too short to hold the Hudson base path";
    return false;
  }
  const ShortString& path = *setup->hudsonPath;
  if (path.empty()) {
    error = shownSetup + " names no Hudson base path";
    return false;
  }
  // The separator is added before mapping, so that "C:" becomes "C:\", the drive's root, and not
  // the current directory of that drive.
  const ShortString dosPath = withSeparator(path);
  const std::optional<std::string> hostDirectory = files.hostPath(dosPath);
  // The mapping may give nothing, so it is tested before the directory is inspected.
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
