// What a line finds in an existing base before it writes: whether the base
// holds together, and how many of the line's messages it holds already.
//
// Every index record that names a message must name a whole message header
// inside .JHR (its fixed part carrying the signature, its subfields before
// the file's end); a base where one does not (a .JHR cut back below what
// its index needs, a record pointing into the middle of a header) is
// damaged, and a message appended to it would be shown in the place of
// others. A message the index names counts as one of the line's when its
// key (move/message_key.h) is that of one of the line's messages: a line
// moved before by a run whose record this one does not read (a copy of the
// batch in another directory, a line given by hand elsewhere) is found so.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "formats/jam/jam_base_files.h"
#include "move/done_record.h"

namespace tolvex {

/// The keys of a line's messages (move/message_key.h), and their headings,
/// which tell most other messages apart before their texts are read.
struct LineKeys {
  std::vector<std::string> keys;
  std::set<std::string> headings;
};

struct BaseSurvey {
  /// What is damaged; empty when the base holds together.
  std::string damage;
  /// The line's messages the base holds already, each counted as often as
  /// the line has it at most.
  std::uint32_t held = 0;
};

/// Surveys an open base against the keys of a line's messages (none: the
/// damage only), leaving out the messages numbered in `others` (the
/// record's other lines into the base moved them, and may have moved copies
/// of the line's); false, with `error`, when a file cannot be read.
bool surveyBase(JamBaseFiles& base, const JamBaseState& state, const LineKeys& line,
                const std::vector<NumberRange>& others, BaseSurvey& survey, std::string& error);

}  // namespace tolvex
