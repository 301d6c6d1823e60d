// A JAM base read whole, as a strict reader sees it: for the checks of the
// move's results and the tests' round trips.
//
// Every index record that names a message must point at a header inside
// .JHR that carries the signature and revision 1, whose subfields fill its
// SubfieldLen exactly and whose text lies inside .JDT; otherwise the base
// is refused. The header file is also walked header by header from the end
// of the fixed header, as a packer or repair tool walks it, to find headers
// that no index record names. The whole base is held in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/jam/jam_layout.h"
#include "text/short_string.h"

namespace tolvex {

class DosFiles;
class HostEncoding;

struct JamMessage {
  /// BaseMsgNum plus the position of its index record.
  std::uint32_t number = 0;
  JamIndexRecord index;
  std::uint32_t headerOffset = 0;
  JamMessageHeader header;
  std::vector<JamSubfield> subfields;
  std::string text;

  /// The data of the first subfield with an id; nullptr when there is none.
  const std::string* field(std::uint16_t loId) const;
  /// The data of every subfield with an id, in order.
  std::vector<std::string> fields(std::uint16_t loId) const;
};

struct JamBaseImage {
  JamFixedHeader fixed;
  /// The messages of every index record that names one, in number order.
  std::vector<JamMessage> messages;
  std::int64_t headerLength = 0;
  std::int64_t textLength = 0;
  std::int64_t indexLength = 0;
  std::int64_t lastReadLength = 0;
  /// The whole records of .JLR, in order.
  std::vector<JamLastReadRecord> lastReads;
  /// Headers found by walking .JHR that no index record names and that are
  /// not marked deleted.
  unsigned unindexedHeaders = 0;
  /// Bytes at the end of .JHR that the walk could not read as a header.
  std::int64_t unwalkableBytes = 0;
};

/// Reads a whole base; nothing, with `error` (host text) saying why, when a
/// file is missing or unreadable or a record does not hold together.
std::optional<JamBaseImage> readJamBase(DosFiles& files, const HostEncoding& encoding,
                                        const ShortString& basePath, std::string& error);

}  // namespace tolvex
