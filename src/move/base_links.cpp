/*
 * Finds files of the batch's JAM bases that are one and the same file on the host under different
 * names. For each line it inspects the base's four files and compares their device and inode first
 * with the files kept apart, then with the base files seen so far. It stops at the first clash and
 * returns the message for it; it only inspects and writes nothing.
 */
#include "move/base_links.h"

#include <map>

#include "dos/host_file_system.h"
#include "formats/jam/jam_layout.h"
#include "text/code_page.h"

namespace tolvex {

namespace {

using namespace jam_layout;

constexpr const char* kExtensions[] = {kHeaderExtension, kTextExtension, kIndexExtension,
                                       kLastReadExtension};

/// A file of a base: the base as the host reaches it, and the extension.
struct BaseFile {
  std::string base;
  std::string extension;
  /// The file's DOS name, for messages.
  std::string shown;
};

}  // namespace

std::optional<std::string> entangledBaseFile(DosFiles& files, HostFileSystem& host,
                                             const HostEncoding& encoding,
                                             const std::vector<MoveLine>& lines,
                                             const std::vector<NamedFile>& keptApart) {
  // Keyed by device and inode, so two names of one file meet in one entry whatever their paths
  // are.
  std::map<std::pair<std::uint64_t, std::uint64_t>, BaseFile> seen;
  for (const MoveLine& line : lines) {
    const std::optional<std::string> base = files.hostIdentity(line.jamPath);
    if (!base) continue;  // no directory, so no file
    for (const char* extension : kExtensions) {
      const ShortString name(line.jamPath.str() + extension);
      const std::optional<std::string> path = files.hostPath(name);
      const HostEntryInfo info = path ? host.inspect(*path) : HostEntryInfo{};
      // Files the move has yet to create have no identity to compare.
      if (!info.regular) continue;
      const FileIdentity identity{info.device, info.inode};
      const std::string shown = encoding.toHost(name.view());
      for (const NamedFile& kept : keptApart) {
        if (kept.identity == identity) {
          return shown + " is the same file as " + kept.name +
                 " (through a link or a second name): it is not written";
        }
      }
      const BaseFile file{*base, extension, shown};
      const auto [earlier, added] = seen.emplace(std::pair(info.device, info.inode), file);
      // The same base and extension again is just one base reached by two lines. One inode seen as
      // both the header and the text file of a base differs in extension and is refused.
      if (!added && (earlier->second.base != file.base || earlier->second.extension != extension)) {
        return shown + " is the same file as " + earlier->second.shown +
               " (through a link or a second name): neither is written";
      }
    }
  }
  return std::nullopt;
}

}  // namespace tolvex
