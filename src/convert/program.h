// Program: one run of tolvex, with its program-wide variables and phases.
//
// Every phase is a procedure without arguments that works on the variables
// below; each either returns or ends the run through `fatalExit`. The driver
// runs them in a fixed order. A test creates a fresh Program (with its own
// services, console and outputs) for every run, so runs never share state.
// The end of a run travels to `run` as a `ProgramExit`, and `run` hands the
// exit code to main.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "convert/safe_replace.h"
#include "dos/dos_files.h"
#include "dos/services.h"
#include "formats/gecho/area_layout.h"
#include "screen/console.h"
#include "text/short_string.h"
#include "text/string_list.h"
#include "version.h"

namespace tolvex {

class TextOutput;

/// The program-wide variables, all zero at start.
struct ProgramVariables {
  ShortString jamBasePath;
  ShortString gechoPath;
  bool setupFileOpen = false;
  FileHandle setupFileHandle = 0;
  bool areaFileOpen = false;
  FileHandle areaFileHandle = 0;
  AreaHeader areaHeader;
  // 32-bit: a large connection count must not wrap the block arithmetic.
  std::uint32_t connectionBytes = 0;
  std::uint32_t areaStride = 0;
  std::uint16_t highestBoard = 0;
  /// The length of AREAFILE.GE when it was read, to see later that it is
  /// still the file that was read.
  std::int64_t areaFileLength = 0;
  /// The digest of every area record as it was read.
  std::uint64_t areaRecordsDigest = 0;
  ListHandle areaDisplayList = 0;
  ListHandle areaInfoList = 0;
  ListHandle uniqueNameList = 0;
  ListHandle batchLineList = 0;
  /// The case-blind forms (`takenPathKey`) of every path in uniqueNameList
  /// and of the JAM bases that AREAFILE.GE already names (JAM areas not
  /// ignored): whether a path is taken, without a pass over them.
  std::unordered_set<std::string> takenJamPaths;
  /// What those paths reach on the host (`DosFiles::hostIdentity`), where
  /// their directories exist: two DOS paths of one host file, through an
  /// aliased drive or a link, name one JAM base.
  std::unordered_set<std::string> takenJamBases;
  /// The directories (upper case, with their "\") in which a probe file
  /// could be created in this run.
  std::unordered_set<std::string> directoriesAcceptingFiles;
  /// The files a conversion makes under temporary names: the new batch
  /// file, the copy of an earlier batch file and the backup of AREAFILE.GE.
  Replacement newBatchFile;
  Replacement keptBatchFile;
  Replacement areaFileBackup;
  std::int16_t currentAreaIndex = 0;
  std::int16_t pickListTop = 1;
  std::uint16_t batchWritten = 0;
};

class Program {
 public:
  Program(Services& services, Console& console, TextOutput& standardError);

  /// Runs the main sequence on the program's arguments (host text) and
  /// returns the exit code; every end of the run comes back here.
  int run(const std::vector<std::string>& arguments);

  // The phases, in the order the driver runs them.
  void checkGechoSetup();
  void readHudsonAreas();
  void runSelectionScreen();
  void updateAreaFile();
  void writeBatchFile();
  void commitConversion();

  // The driver's operations for every phase.
  /// Closes the GEcho files, gives the terminal back, writes CR LF and the
  /// message to standard error (and CR LF after it when that is a terminal)
  /// and ends the run with the exit code.
  [[noreturn]] void fatalExit(const ShortString& message, int exitCode);
  /// The services' failure handler: ends the run with the failure's text and
  /// exit code 254.
  [[noreturn]] void failureHandler(const Failure& failure);
  /// Writes the text centred in 79 columns on a row.
  void sayCentred(int row, const ShortString& text);
  /// Shows the message and ", press any key" on row 24, waits for one key and
  /// puts the row back.
  void promptAnyKey(const ShortString& message);

  // The GEcho files' operations used by more than one phase.
  /// A JAM base path for an area: derived from its tag or chosen by the file
  /// system; ends the run when none can be made.
  ShortString makeUniqueJamBaseName(const ShortString& directory, const ShortString& tag);
  /// Whether a path may be handed out; when it may, it is recorded as handed out.
  bool claimJamBaseName(const ShortString& path);
  /// Records a JAM base path as taken, by its text and by what it reaches on
  /// the host, so that no later claim gets it under any spelling.
  void recordTakenJamBase(const ShortString& path);
  /// Whether a file of exactly this name can be created where it names.
  bool directoryAcceptsNewFile(const ShortString& path);
  /// Forgets what the run learned of the directories (their kept listings,
  /// which of them take new files), so the next checks look at the disks.
  void lookAtDisksAfresh();

  // The selection's list control.
  void runPickList(ListHandle list, std::int16_t topRow, std::int16_t leftColumn,
                   std::int16_t bottomRow, std::int16_t rightColumn, std::int16_t& currentIndex,
                   bool showOnly, bool resume);
  /// The prompt that changes the current area's JAM base path (F3).
  void promptJamBasePath();

  ProgramVariables vars;
  Services& services;
  Console& console;

 private:
  void mainSequence(const std::vector<std::string>& arguments);
  void showHelpOrVersion(const ShortString& tail);
  /// Ends the run after an exception no service reported (memory exhausted)
  /// as a service failure with the given text; the exit code.
  int endAfterUnexpected(const ShortString& message);
  void commonExit();
  void releaseLists();
  /// Closes the GEcho files and removes the temporary files of a conversion
  /// that did not commit.
  void closeRunFiles();

  TextOutput& standardError_;
};

}  // namespace tolvex
