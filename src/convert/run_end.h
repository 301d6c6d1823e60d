// How a run of tolvex ends early, as a value a phase hands back to the
// main sequence, which alone ends the run; and its exit codes by name.
#pragma once

#include "outcome.h"
#include "text/short_string.h"

namespace tolvex {

/// The exit codes of tolvex.
namespace convert_exit {
/// The run ended as asked: converted, left with Esc, nothing to convert, or
/// no argument given.
inline constexpr int kDone = 0;
/// The JAM base directory is no usable DOS directory.
inline constexpr int kInvalidJamBasePath = 1;
/// No GEcho directory, or SETUP.GE cannot be opened.
inline constexpr int kGechoNotFound = 2;
/// SETUP.GE cannot be read.
inline constexpr int kSetupUnreadable = 3;
/// SETUP.GE is of a revision whose layout the program does not know.
inline constexpr int kUnknownRevision = 4;
/// AREAFILE.GE cannot be opened for reading.
inline constexpr int kAreaFileUnopened = 5;
/// No unique JAM base name can be made in the JAM base directory.
inline constexpr int kNoUniqueName = 6;
/// AREAFILE.GE does not hold together.
inline constexpr int kAreaFileDamaged = 7;
/// The conversion cannot go ahead: nothing was converted.
inline constexpr int kNothingConverted = 8;
/// The batch file cannot be written: nothing was converted.
inline constexpr int kBatchFileUnwritable = 9;
/// Every tagged area converted, closing hints and all, while a signal
/// (Ctrl-C, SIGTERM, a hang-up) asked the run to end: neither 0, so that a
/// script does not go on as if nothing had asked it to stop, nor 128 + the
/// signal, which says that nothing was written.
inline constexpr int kConvertedThenAskedToEnd = 10;
/// A failure of the system (a file, the terminal, the memory).
inline constexpr int kSystemFailure = 254;
}  // namespace convert_exit

/// The end of a run a phase decided on: the message for standard error and
/// the exit code.
struct RunEnd {
  ShortString message;
  int exitCode = convert_exit::kDone;
};

/// What a phase found, or the end of the run it decided on instead.
template <typename Value>
using Result = Outcome<Value, RunEnd>;

}  // namespace tolvex
