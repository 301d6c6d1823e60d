#include "convert/area_reader.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "convert/jam_base_names.h"
#include "dos/services.h"
#include "formats/gecho/jam_path_rule.h"
#include "screen/console.h"

namespace tolvex {

namespace {

constexpr unsigned kTagForNames = 51;
constexpr std::size_t kMaxListedAreas = 32767;
constexpr std::size_t kTextLimit = 254;
constexpr std::int64_t kLargestFilePosition = std::numeric_limits<std::int32_t>::max();

bool isWholeFile(std::int64_t length, std::uint32_t stride) {
  const auto header = static_cast<std::int64_t>(area_layout::kHeaderSize);
  return length >= header && (length - header) % stride == 0;
}

}  // namespace

RunEnd noUniqueNameIn(const ShortString& directory) {
  return RunEnd{ShortString("Unable to create unique filename in dir " + directory.str()),
                convert_exit::kNoUniqueName};
}

bool withinTheTextLimit(std::uint32_t recordOffset, std::uint16_t board, const ShortString& tag) {
  const std::size_t numbers = std::to_string(recordOffset).size() + std::to_string(board).size();
  return numbers + 2 + tag.length() <= kTextLimit;
}

Result<AreasRead> readHudsonAreas(Services& services, Console& console, GechoFiles& open,
                                  const GechoSetup& setup, JamBaseNames& names) {
  DosFiles& files = services.files;
  const FileHandle file = open.areaFile;
  const RunEnd damaged{"AREAFILE.GE is damaged !", convert_exit::kAreaFileDamaged};

  console.newLine();
  console.writeText("Reading AREAFILE.GE ...");
  console.flush();

  AreasRead read;
  AreaFileAsRead& areaFile = read.areaFile;
  unsigned char headerBytes[area_layout::kHeaderSize];
  if (files.fileRead(file, headerBytes, area_layout::kHeaderSize) < area_layout::kHeaderSize) {
    return damaged;
  }
  areaFile.header = decodeAreaHeader(headerBytes);
  const std::uint32_t connectionBytes = connectionBytesOf(areaFile.header);
  const std::uint32_t stride = areaStrideOf(areaFile.header);
  const unsigned recordSize = areaFile.header.recordSize;
  if (recordSize < area_layout::kMinimumRecordSize) return damaged;
  areaFile.length = files.fileLength(file);
  // DOS positions a file by 32 signed bits: the conversion could not reach
  // the records beyond 2 GiB.
  if (areaFile.length > kLargestFilePosition) {
    return RunEnd{"AREAFILE.GE is too large (more than 2 GiB) !", convert_exit::kAreaFileDamaged};
  }
  if (!isWholeFile(areaFile.length, stride)) return damaged;

  std::vector<unsigned char> buffer(
      std::max<std::size_t>(area_layout::kRecordBufferSize, recordSize));
  const std::span<const unsigned char> record(buffer.data(), recordSize);
  std::vector<DecodedArea> hudsonAreas;
  RecordDigest digest;
  // The position is kept by the pass itself, so the reading ends even when a
  // seek is refused.
  for (std::int64_t recordOffset = area_layout::kHeaderSize; recordOffset < areaFile.length;
       recordOffset += stride) {
    if (files.fileRead(file, buffer.data(), recordSize) < recordSize) return damaged;
    digest.add(record);
    files.fileSeek(file, static_cast<std::int32_t>(connectionBytes), fromCurrent);
    const DecodedArea area = decodeAreaRecord(record, static_cast<std::uint32_t>(recordOffset));
    if (area.ignored()) continue;
    areaFile.highestBoard = std::max(areaFile.highestBoard, area.board);
    if (area.hudson()) {
      hudsonAreas.push_back(area);
    } else if (area.format == area_format::kJam) {
      // A JAM area names its base whatever its extra options say.
      const ShortString named = trimRight(area.path);
      if (named.empty()) continue;
      names.recordTaken(completeJamPath(files, named));
    }
  }

  areaFile.recordsDigest = digest.value();
  // The selection screen numbers its lines in 16 signed bits; GEcho itself
  // keeps no more than 6,500 areas, so a file with more is no area file of it.
  if (hudsonAreas.size() > kMaxListedAreas) return damaged;

  for (const DecodedArea& area : hudsonAreas) {
    // A tag without its NUL runs on into the record's other fields; one
    // that then passes the text limit with its offset and board ends the
    // run as a text past the limit does.
    if (!withinTheTextLimit(area.recordOffset, area.board, area.tag)) {
      return RunEnd{failureText(failure::kCharacterSizeOutOfBounds), convert_exit::kSystemFailure};
    }
    HudsonArea listed;
    listed.recordOffset = area.recordOffset;
    listed.board = area.board;
    listed.tag = area.tag;
    const std::optional<ShortString> path =
        names.makeUnique(setup.jamBaseDirectory, leftPart(area.tag, kTagForNames));
    if (!path) return noUniqueNameIn(setup.jamBaseDirectory);
    listed.jamBasePath = *path;
    read.areas.push_back(listed);
  }

  files.fileClose(file);
  open.areaFileOpen = false;
  if (read.areas.empty()) return RunEnd{"No (more) HMB area's definded !", convert_exit::kDone};
  return read;
}

}  // namespace tolvex
