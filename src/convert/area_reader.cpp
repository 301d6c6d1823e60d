// The HMB area reader: one pass over AREAFILE.GE.
//
// The pass reads every area block (the record, then a seek over its
// connection block), keeps the greatest board number of the areas that are
// not ignored, the Hudson areas in file order and the JAM bases the file
// already names. Only then does every Hudson area get its JAM base path and
// its pair of list entries, so that a JAM area late in the file still counts
// as taken for a Hudson area before it. A file that is damaged (short
// header, records too small for their fields, an incomplete last block) ends
// the run before anything is listed.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "convert/area_entries.h"
#include "convert/jam_base_names.h"
#include "convert/program.h"
#include "formats/gecho/jam_path_rule.h"

namespace tolvex {

namespace {

constexpr unsigned kTagForNames = 51;
constexpr std::size_t kMaxListedAreas = 32767;

bool isWholeFile(std::int64_t length, std::uint32_t stride) {
  const auto header = static_cast<std::int64_t>(area_layout::kHeaderSize);
  return length >= header && (length - header) % stride == 0;
}

}  // namespace

void Program::readHudsonAreas() {
  DosFiles& files = services.files;
  TextServices& text = services.text;
  const FileHandle file = vars.areaFileHandle;
  const ShortString damaged = "AREAFILE.GE is damaged !";

  console.newLine();
  console.writeText("Reading AREAFILE.GE ...");
  console.flush();

  unsigned char headerBytes[area_layout::kHeaderSize];
  if (files.fileRead(file, headerBytes, area_layout::kHeaderSize) < area_layout::kHeaderSize) {
    fatalExit(damaged, 7);
  }
  vars.areaHeader = decodeAreaHeader(headerBytes);
  vars.connectionBytes = connectionBytesOf(vars.areaHeader);
  vars.areaStride = areaStrideOf(vars.areaHeader);
  vars.highestBoard = 0;
  const unsigned recordSize = vars.areaHeader.recordSize;
  if (recordSize < area_layout::kMinimumRecordSize) fatalExit(damaged, 7);
  vars.areaFileLength = files.fileLength(file);
  if (!isWholeFile(vars.areaFileLength, vars.areaStride)) fatalExit(damaged, 7);

  std::vector<unsigned char> buffer(
      std::max<std::size_t>(area_layout::kRecordBufferSize, recordSize));
  const std::span<const unsigned char> record(buffer.data(), recordSize);
  std::vector<DecodedArea> hudsonAreas;
  RecordDigest digest;
  // The position is kept by the pass itself, so the reading ends even when a
  // seek is refused.
  for (std::int64_t recordOffset = area_layout::kHeaderSize; recordOffset < vars.areaFileLength;
       recordOffset += vars.areaStride) {
    if (files.fileRead(file, buffer.data(), recordSize) < recordSize) fatalExit(damaged, 7);
    digest.add(record);
    files.fileSeek(file, static_cast<std::int32_t>(vars.connectionBytes), fromCurrent);
    const DecodedArea area = decodeAreaRecord(record, static_cast<std::uint32_t>(recordOffset));
    if (area.ignored()) continue;
    vars.highestBoard = std::max(vars.highestBoard, area.board);
    if (area.hudson()) {
      hudsonAreas.push_back(area);
    } else if (area.format == area_format::kJam) {
      // A JAM area names its base whatever its extra options say.
      const ShortString named = trimRight(area.path);
      if (named.empty()) continue;
      recordTakenJamBase(completeJamPath(files, named));
    }
  }

  vars.areaRecordsDigest = digest.value();
  // The selection screen numbers its lines in 16 signed bits; GEcho itself
  // keeps no more than 6,500 areas, so a file with more is no area file of it.
  if (hudsonAreas.size() > kMaxListedAreas) fatalExit(damaged, 7);

  for (const DecodedArea& area : hudsonAreas) {
    services.lists.listAppend(vars.areaInfoList,
                              areaInfoEntry(text, area.recordOffset, area.board, area.tag));
    const ShortString tag51 = leftPart(area.tag, kTagForNames);
    const ShortString path = makeUniqueJamBaseName(vars.jamBasePath, tag51);
    services.lists.listAppend(vars.areaDisplayList, areaDisplayLine(text, tag51, path));
  }

  files.fileClose(file);
  vars.areaFileOpen = false;
  if (services.lists.listCount(vars.areaDisplayList) == 0) {
    fatalExit("No (more) HMB area's definded !", 0);
  }
}

}  // namespace tolvex
