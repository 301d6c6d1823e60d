// The commit of a conversion: the step after which the tagged areas are JAM
// areas.
//
// The batch file writer has left the new batch file and the copy of an
// earlier one, flushed, under their temporary names; the commit makes the
// backup of AREAFILE.GE the same way. Until then no name the run writes has
// changed, so a run that ends before the commit (exit 8 or 9) leaves
// AREAFILE.BAK, RIDARUZU.BAT and RIDARUZU.BAK as they were. Once every file
// is staged, AREAFILE.GE is checked again; the commit then gives the three
// files their names by rename (the backup first, the batch file last),
// flushes both directories, and only then rewrites the records.
// A refusal from here on is a failure of the file service. The signals held
// since the batch file writer began wait until the last record is on disk
// and the closing hints are out (main_sequence.cpp).
//
// Nothing keeps another program from saving AREAFILE.GE by rename, moving
// it away or cutting it while the names change and the records are written,
// so the record rewrite checks the name and the length once more before the
// first record is written and after the last one is on disk; a change found
// then ends the run as a failed rewrite, never with the closing hints.
#include "convert/area_update.h"
#include "convert/batch_file.h"
#include "convert/program.h"
#include "convert/safe_replace.h"
#include "screen/console.h"
#include "text/failure.h"

namespace tolvex {

namespace {

constexpr char kAreaBackupName[] = "AREAFILE.BAK";
constexpr char kTemporaryAreaBackupName[] = "AREAFILE.BK$";

// The backup is a copy of the file the run read and checked, through its
// open handle, whatever its name may meanwhile lead to.
void stageAreaFileBackup(Program& program) {
  Services& services = program.services;
  const ShortString gechoPath = program.conversion.setup.gechoDirectory;
  Replacement& backup = program.staged.areaFileBackup;
  backup = Replacement(services.text.concatenate(gechoPath, kTemporaryAreaBackupName),
                       services.text.concatenate(gechoPath, kAreaBackupName));
  if (!mayTakeName(program, backup) ||
      !backup.stageCopyOf(services.files, program.gechoFiles.areaFile)) {
    endIfLockRefused(program, backup);
    program.fatalExit("Unable to back up AREAFILE.GE, nothing converted",
                      convert_exit::kNothingConverted);
  }
}

void commitOrRaise(Program& program, Replacement& replacement) {
  DosFiles& files = program.services.files;
  if (!replacement.commit(files)) program.services.failures.raise(files.lastError());
}

void syncOrRaise(Program& program, const ShortString& directory) {
  DosFiles& files = program.services.files;
  if (!files.syncDirectory(directory)) program.services.failures.raise(files.lastError());
}

// The names change in the order that keeps every state recoverable: the
// backup first, the batch file last, just before the records.
void giveTheFilesTheirNames(Program& program) {
  commitOrRaise(program, program.staged.areaFileBackup);
  commitOrRaise(program, program.staged.keptBatchFile);
  commitOrRaise(program, program.staged.newBatchFile);
  syncOrRaise(program, program.conversion.setup.gechoDirectory);
  // The current directory is named as ".", which reaches it whatever its
  // host name holds.
  syncOrRaise(program, ".");
}

}  // namespace

void Program::commitConversion() {
  if (taggedCount(conversion) == 0) return;
  stageAreaFileBackup(*this);
  // GEcho's setup may have saved or cut AREAFILE.GE since the check after
  // Enter; checked again as the last step before any name changes, so that
  // a change still ends the run with every earlier file as it was.
  endUnlessAreaFileAsRead(*this);
  giveTheFilesTheirNames(*this);
  rewriteTaggedRecords(*this);
}

}  // namespace tolvex
