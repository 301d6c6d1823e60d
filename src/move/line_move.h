// Carrying out one converter line: a Hudson board's messages into a JAM base.
//
// Every message of the board that is neither deleted nor damaged becomes one
// JAM message, in Hudson number order, numbered on after the base's own.
// The line is all or nothing as a JAM reader sees it, also when the run is
// killed: under the base's lock, the record first notes what the line begins
// from (BEGUN); the texts are appended to .JDT and the headers to .JHR and
// both flushed, which no reader sees, since no index record names them; the
// record notes it (WRITTEN); then the index records go to .JDX in one write
// and are flushed, which shows every message at once; then the users'
// last-read records in .JLR (changed ones in place, new ones in one write
// at its end), the fixed header's ModCounter and ActiveMsgs, and the
// record's DONE. A failure before DONE puts the base back as it was, and
// the record says so. A later run that finds a line begun but neither done
// nor put back tells what the interrupted run left by its content
// (move/leftovers.h): when the index shows all of the line's messages it
// only brings the counters and the last-read records up to date (carrying
// the pointers again finds the records already carried and changes nothing
// twice, after cutting off a record an append cut short left); when no
// other program has written to the base since, it cuts off what the run
// left; otherwise it marks the run's own headers deleted, keeps all that
// another program wrote, counts the active messages afresh, and moves the
// line afresh. A run killed inside the one index write, which the system
// may cut where it crosses a 4 KiB page of .JDX, can leave the first of the
// line's messages shown: the next run finds their index records and takes
// them back with the rest.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/batch/converter_line.h"
#include "formats/jam/jam_base_files.h"
#include "move/last_read_carry.h"
#include "move/message_mapping.h"

namespace tolvex {

class AreaKinds;
class DoneRecord;
class DosFiles;
class HostEncoding;
class HudsonBase;

struct MoveOptions {
  /// Read and check everything, write nothing.
  bool dryRun = false;
  /// The time of the move as a JAM date: each message's DateProcessed and a
  /// new base's DateCreated.
  std::uint32_t processedDate = 0;
  /// For header addresses of zone 0.
  MainZone mainZone;
  LockWait lockWait;
};

enum class LineOutcome {
  /// The messages are in the base now.
  moved,
  /// A run that ended had made them visible; this run completed the line.
  completed,
  /// The record shows the line done by an earlier run: skipped.
  doneBefore,
  /// A dry run: what the line would move.
  wouldMove,
  failed,
};

enum class LineFailure {
  none,
  /// The Hudson base could not be read.
  hudsonBase,
  /// The JAM base was refused, is locked, or a write to it failed.
  jamBase,
  /// The record of what is done could not be written.
  record,
  /// The run was asked to end (a signal arrived) while the messages were
  /// written or the base's lock was waited for.
  stopped,
};

/// What became of the users' last-read pointers on the line's board.
enum class LastReadOutcome {
  /// The run carries no pointers.
  notCarried,
  /// They are in the base's .JLR (in a dry run: would be).
  carried,
  /// The base held messages before the line, which a pointer into the
  /// moved ones would mark read: its .JLR is left as it is.
  baseHeldMessages,
  /// The base's .JLR ends in a record cut short: it is left as it is.
  lastReadCutShort,
};

/// A message left out for damage.
struct LeftOutMessage {
  std::uint16_t number = 0;
  std::string reason;
};

struct LineReport {
  LineOutcome outcome = LineOutcome::failed;
  std::uint32_t moved = 0;
  /// Of those, netmail in transit through this system, still to be sent on.
  std::uint32_t inTransit = 0;
  std::uint32_t deleted = 0;
  /// The index records the base held before the line.
  std::uint32_t earlierMessages = 0;
  /// The base is new (in a dry run: would be created).
  bool newBase = false;
  /// The messages left out for damage.
  std::vector<LeftOutMessage> leftOut;
  /// What was found and tidied of an interrupted run.
  std::vector<std::string> notes;
  LineFailure failure = LineFailure::none;
  /// Why the line failed (host text).
  std::string error;
  /// The line failed after its messages were in the base (their pointers
  /// or its DONE could not be written): the base keeps them and the next
  /// run completes the line.
  bool failedWhenDone = false;
  LastReadOutcome lastRead = LastReadOutcome::notCarried;
  /// What the carry did, or (when the .JLR was left as it is) would have.
  LastReadCounts lastReadCounts;

  std::uint32_t damaged() const { return static_cast<std::uint32_t>(leftOut.size()); }
  /// Users' pointers that the line could not carry.
  std::uint32_t lastReadsLeftOut() const {
    const bool leftAlone =
        lastRead != LastReadOutcome::notCarried && lastRead != LastReadOutcome::carried;
    return leftAlone ? lastReadCounts.carried : 0;
  }
};

/// Messages written so far of a line's messages.
using MoveProgress = std::function<void(std::uint32_t done, std::uint32_t total)>;

/// What moving lines needs. The Hudson base and the record are opened and
/// loaded by the caller; one context serves every line of a run.
struct MoveContext {
  DosFiles& files;
  const HostEncoding& encoding;
  HudsonBase& hudson;
  DoneRecord& record;
  const AreaKinds& areaKinds;
  MoveOptions options;
  MoveProgress progress;
  /// Asked before each message is written whether the run must end; the
  /// line then stops and is put back as it was.
  std::function<bool()> stopAsked;
  /// The files the run reads or keeps its record in: no JAM base file may
  /// be one of them.
  std::vector<NamedFile> keptApart;
  /// The users and their pointers, when the run carries them.
  const UsersLastReads* lastReads = nullptr;
};

/// Carries out one line; the report says what it did or why it failed.
LineReport moveLine(MoveContext& context, const MoveLine& line);

}  // namespace tolvex
