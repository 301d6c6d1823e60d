// What an interrupted line left in its base, told by its content.
//
// A run that ended before its line was done, without putting the base back,
// may have left the start of the line's texts, headers and index records
// past where the line began in each file. Other programs may have written
// to the base since: a JAM tosser appends its messages at the ends of the
// same files, and its first header may land exactly where the line's would
// have, with the very number the line would have given its first message.
// Neither place nor number tells whose a header is; the bytes do. The line
// writes the same bytes whenever it is given the same start (LineImage), so
// what lies past where the line began is the line's own only as far as it
// is exactly those bytes, from the start of each file's tail; everything
// else belongs to another program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/jam/jam_base_files.h"

namespace tolvex {

class LineImage;
struct BegunLine;

struct Leftovers {
  /// The bytes at the start of .JDT's and .JHR's tails that are the line's
  /// own (in .JHR the last of them may be the start of a header).
  std::int64_t textBytes = 0;
  std::int64_t headerBytes = 0;
  /// The offsets of the line's own whole headers, which no other program's
  /// index record names.
  std::vector<std::uint32_t> headers;
  /// The line's own index records at the start of .JDX's tail, each naming
  /// one of those headers.
  std::uint32_t indexRecords = 0;
  /// The index records after them that name a message: another program's.
  std::uint32_t otherMessages = 0;
  /// The tails hold nothing but the line's own bytes: no other program has
  /// appended to the base since.
  bool onlyOwn = false;
  /// Every message of the line is there and shown.
  bool complete = false;
};

/// How the search ended: `error` says why when a file could not be read.
enum class LeftoverSearch { done, baseUnreadable, hudsonUnreadable };

/// Compares the tails of the base's files, past where the line began, with
/// the line's bytes.
LeftoverSearch findLeftovers(JamBaseFiles& base, const JamBaseState& state, const BegunLine& begun,
                             LineImage& image, Leftovers& found, std::string& error);

}  // namespace tolvex
