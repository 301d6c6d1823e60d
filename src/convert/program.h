// Program: one run of tolvex.
//
// The main sequence runs the phases in a fixed order. The setup check, the
// area reader and the selection screen take what they need and return what
// they found, or the end of the run they decided on, which the main sequence
// hands to `endRun`, the one place where a run ends; a failure of a service
// ends the run there too, through the failure handler, and travels to `run`
// as a `ProgramExit`. A test creates a fresh Program (with its own services,
// console and outputs) for every run, so runs never share state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/conversion.h"
#include "convert/gecho_files.h"
#include "convert/jam_base_names.h"
#include "convert/run_end.h"
#include "convert/safe_replace.h"
#include "dos/services.h"
#include "screen/console.h"
#include "text/short_string.h"

namespace tolvex {

class TextOutput;

/// The files a conversion makes under temporary names until its commit
/// gives them their names: the new batch file, the batch file of the
/// earlier batches' lines still to be carried out and the backup of
/// AREAFILE.GE. An end of the run before the commit
/// removes them.
struct StagedFiles {
  Replacement newBatchFile;
  Replacement keptBatchFile;
  Replacement areaFileBackup;
  /// The converter lines of earlier batch files that the new RIDARUZU.BAK
  /// holds, still to be carried out.
  unsigned pendingEarlierLines = 0;
};

class Program {
 public:
  Program(Services& services, Console& console, TextOutput& standardError);

  /// Runs the main sequence on the program's arguments (host text) and
  /// returns the exit code.
  int run(const std::vector<std::string>& arguments);

  // The phases, in the order the main sequence runs them.
  /// The setup check and the area reader on the JAM base path given, into
  /// `conversion`; the end of the run when one of them decides on it.
  std::optional<RunEnd> readConversion(const ShortString& jamBasePath);
  /// The selection screen on the areas read; whether the operator asked for
  /// the conversion.
  bool selectAreas();
  void updateAreaFile();
  void writeBatchFile();
  void commitConversion();

  /// Ends the run: closes the GEcho files and removes the temporary files of
  /// a conversion that did not commit, gives the terminal back, writes CR LF
  /// and the message to standard error (and CR LF after it when that is a
  /// terminal); the exit code.
  int endRun(const RunEnd& end);
  /// Ends the run from within a phase that does not return its end: through
  /// `endRun`, then as a `ProgramExit` to `run`.
  [[noreturn]] void fatalExit(const ShortString& message, int exitCode);
  /// The services' failure handler: ends the run with the failure's text and
  /// exit code 254.
  [[noreturn]] void failureHandler(const Failure& failure);

  /// Forgets what the run learned of the directories, so the next checks
  /// look at the disks.
  void lookAtDisksAfresh() { names.lookAtDisksAfresh(); }

  Services& services;
  Console& console;
  /// What the run knows of the conversion once the areas are read.
  Conversion conversion;
  GechoFiles gechoFiles;
  /// The JAM base paths handed out in the run.
  JamBaseNames names;
  StagedFiles staged;

 private:
  /// The run from its arguments to its last message; the exit code.
  int mainSequence(const std::vector<std::string>& arguments);
  void showHelpOrVersion(const ShortString& tail);
  /// The closing hint's lines on the earlier batches' lines in RIDARUZU.BAK.
  void sayEarlierLinesPending();
  /// On a terminal, below the closing hints: how many areas were converted,
  /// the backup, and how tolvex-move carries the batch file out here.
  void sayWhatFollows(unsigned converted);
  /// On a terminal, after a run that converted nothing: that nothing changed.
  void sayNothingChanged();
  /// Ends the run after an exception no service reported (memory exhausted)
  /// as a service failure with the given text; the exit code.
  int endAfterUnexpected(const ShortString& message);
  void commonExit();
  /// Closes the GEcho files and removes the temporary files of a conversion
  /// that did not commit.
  void closeRunFiles();

  TextOutput& standardError_;
};

}  // namespace tolvex
