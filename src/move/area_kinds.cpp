/*
 * Reads GEcho's area file into two maps and answers lookups from them. read() walks the records in
 * file order and fills kinds_, by JAM path, and hudsonAreas_, by board. kindOf and hudsonAreaOf
 * search only those maps, so until a read has filled them they answer byAttribute and nothing.
 * Stored and looked-up paths both go through pathKey, so they are compared in the same form.
 */
#include "move/area_kinds.h"

#include <optional>
#include <vector>

#include "dos/dos_files.h"
#include "dos/dos_name.h"
#include "dos/regular_file.h"
#include "formats/gecho/area_layout.h"
#include "formats/gecho/jam_path_rule.h"

namespace tolvex {

namespace {

// A type outside these gives nothing, so read() leaves the path out and a later record naming it
// may still decide.
std::optional<AreaKind> kindOfAreaType(std::uint8_t areaType) {
  switch (areaType) {
    case area_type::kNetmail:
      return AreaKind::netmail;
    case area_type::kEchomail:
    case area_type::kBadEchomail:
      return AreaKind::echomail;
    case area_type::kLocal:
    case area_type::kPersonal:
      return AreaKind::local;
    default:
      return std::nullopt;
  }
}

std::string pathKey(DosFiles& files, const ShortString& path) {
  return foldDosText(completeJamPath(files, path).view());
}

}  // namespace

AreaKinds::Read AreaKinds::read(DosFiles& files, const ShortString& gechoDirectory,
                                std::string& error) {
  kinds_.clear();
  hudsonAreas_.clear();
  FileHandle handle = 0;
  const ShortString name(gechoDirectory.str() + area_layout::kAreaFileName);
  if (!files.fileOpen(name, readOnly, handle)) {
    // Taken at once, because entryAt goes to the file system again and the refusal text needs the
    // error of the open.
    const int dosError = files.lastError();
    if (files.entryAt(name).kind == EntryKind::none) return Read::absent;
    error = openRefusalText(files, name, dosError);
    return Read::refused;
  }
  unsigned char headerBytes[area_layout::kHeaderSize];
  const bool headerRead =
      files.fileRead(handle, headerBytes, sizeof headerBytes) == sizeof headerBytes;
  const AreaHeader header = decodeAreaHeader(headerBytes);
  if (!headerRead || header.recordSize < area_layout::kMinimumRecordSize) {
    files.fileClose(handle);
    return Read::absent;
  }
  std::vector<unsigned char> record(header.recordSize);
  // The connection bytes follow each record and are stepped over after it; without that the next
  // read would begin in the middle of an area's data.
  const std::uint32_t skip = connectionBytesOf(header);
  // A short read, at the end of the file or in a cut-off last record, ends the loop and keeps what
  // was gathered.
  while (files.fileRead(handle, record.data(), header.recordSize) == header.recordSize) {
    const DecodedArea area = decodeAreaRecord(record, 0);
    const auto kind = kindOfAreaType(record[area_layout::kAreaTypeOffset]);
    // An area GEcho drops at its next pack does not decide; the first of
    // the others that names the path does.
    if (!area.ignored() && kind && !area.path.empty()) {
      kinds_.emplace(pathKey(files, area.path), *kind);
    }
    if (!area.ignored() && area.format == area_format::kHudson) {
      // emplace leaves an existing entry alone, so the first area kept in a board gives the tag.
      hudsonAreas_.emplace(area.board, area.tag);
    }
    if (skip != 0) files.fileSeek(handle, static_cast<std::int32_t>(skip), fromCurrent);
  }
  files.fileClose(handle);
  return Read::read;
}

AreaKind AreaKinds::kindOf(DosFiles& files, const ShortString& jamPath) const {
  auto it = kinds_.find(pathKey(files, jamPath));
  return it == kinds_.end() ? AreaKind::byAttribute : it->second;
}

std::optional<ShortString> AreaKinds::hudsonAreaOf(std::uint16_t board) const {
  auto it = hudsonAreas_.find(board);
  if (it == hudsonAreas_.end()) return std::nullopt;
  return it->second;
}

}  // namespace tolvex
