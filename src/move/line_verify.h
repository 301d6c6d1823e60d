// The check of one converter line the record shows done: does its JAM base
// hold what the move gives each message of the Hudson board, once?
//
// The base must pass the strict reader. The board's messages are made again
// as the move wrote them, from what the record's BEGUN entry says the line
// began from (the number of its first message, the kind of area), so the
// n-th message must be the base's message of that number plus n - 1, field
// by field: the index record's
// receiver CRC, the header's number, date written, attributes, CRCs, cost,
// password and reply links, every subfield and the text. What programs may
// change afterwards is allowed: a reader's TimesRead and DateReceived, a
// scanner's DateProcessed, the SENT and READ bits that sending or reading
// the message sets, and the links to replies that a tosser added where the
// move left none. No other message of the base may hold the same subfields,
// text and date as one of the line's (a message twice), unless another line
// that the record shows done into the same base moved it there; messages of
// other programs are allowed. With the users' last-read pointers, each user
// whose pointer the line carried must have a record in the base's .JLR
// (found by its UserCRC and UserID) whose HighReadMsg is at least the number
// the pointer became: a BBS moves it on as its user reads. A line into a
// base that held messages before carried none. Nothing is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/batch/converter_line.h"
#include "move/done_record.h"
#include "move/message_mapping.h"

namespace tolvex {

class AreaKinds;
class DosFiles;
class HostEncoding;
class HudsonBase;
struct UsersLastReads;

/// A message of the line that the base does not hold as the move gave it.
struct MessageDifference {
  std::uint16_t hudsonNumber = 0;
  /// The number it has, or must have, in the base.
  std::uint32_t jamNumber = 0;
  /// What differs ("missing", "text differs at byte 17", ...).
  std::string what;
};

struct LineCheck {
  enum class Outcome {
    /// The base holds every message of the line as the move gave it, once.
    verified,
    /// Some message differs, is missing or is there twice.
    differs,
    /// The base, the board or the record cannot be read as the check needs.
    unreadable,
    /// The record shows the line not done (or begun by a run that ended).
    notDone,
  };
  Outcome outcome = Outcome::notDone;
  /// The line's messages checked.
  std::uint32_t messages = 0;
  /// The users' last-read records checked.
  std::uint32_t lastReads = 0;
  std::vector<MessageDifference> differences;
  /// Why the line could not be checked, or a difference of the line as a
  /// whole (host text).
  std::string problem;
  /// The record shows the line begun by a run that ended before it was done.
  bool interrupted = false;
};

/// What checking lines needs; one context serves every line of a run.
struct VerifyContext {
  DosFiles& files;
  const HostEncoding& encoding;
  HudsonBase& hudson;
  const DoneRecord& record;
  const AreaKinds& areaKinds;
  /// The users and their pointers, when the move carried them.
  const UsersLastReads* lastReads = nullptr;
  /// For header addresses of zone 0, as the move gives them.
  MainZone mainZone;
};

/// Checks a line (the other lines that the record shows done into the same
/// base may hold copies of its messages).
LineCheck verifyLine(VerifyContext& context, const MoveLine& line);

}  // namespace tolvex
