// The commit of a conversion: the step after which the tagged areas are JAM
// areas.
//
// The batch file writer has left the whole new batch file, flushed, under
// its temporary name. The commit makes the backup of AREAFILE.GE and the
// copy of an earlier RIDARUZU.BAT the same way, gives each file its name by
// rename, flushes the directories, and only then rewrites the records. A
// name is taken only from nothing or from a regular file: whatever it held
// before goes whole, and nothing is written through it. The signals held
// since the batch file writer began wait until the last record is on disk.
#include "console/screen/console.h"
#include "console/screen/terminal.h"
#include "console/text/failure.h"
#include "convert/area_update.h"
#include "convert/batch_file.h"
#include "convert/safe_replace.h"
#include "driver/program.h"

namespace tolvex {

namespace {

constexpr char kAreaBackupName[] = "AREAFILE.BAK";
constexpr char kTemporaryAreaBackupName[] = "AREAFILE.BK$";
constexpr char kTemporaryKeptBatchFileName[] = "RIDARUZU.BK$";

[[noreturn]] void endUnableToBackUp(Program& program) {
  program.fatalExit("Unable to back up AREAFILE.GE, nothing converted", 8);
}

// Makes a flushed copy of an open file under the replacement's temporary
// name; false when a step is refused.
bool stageCopy(Program& program, Replacement& copy, FileHandle source) {
  DosFiles& files = program.services.files;
  FileHandle target = 0;
  if (!mayTakeName(program, copy) || !copy.clearTemporaryName(files) ||
      !copy.create(files, target)) {
    return false;
  }
  const bool copied = copyFlushed(files, source, target);
  files.fileClose(target);
  return copied;
}

// The backup is a copy of the file the run read and checked, through its
// open handle, whatever its name may meanwhile lead to.
void backUpAreaFile(Program& program) {
  Services& services = program.services;
  const ShortString gechoPath = program.vars.gechoPath;
  Replacement& backup = program.vars.areaFileBackup;
  backup = Replacement(services.text.concatenate(gechoPath, kTemporaryAreaBackupName),
                       services.text.concatenate(gechoPath, kAreaBackupName));
  if (!stageCopy(program, backup, program.vars.areaFileHandle) || !backup.commit(services.files) ||
      !services.files.syncDirectory(gechoPath)) {
    endUnableToBackUp(program);
  }
}

// An earlier batch file may be an earlier run's only record of its Hudson
// boards: a copy of it becomes RIDARUZU.BAK, so RIDARUZU.BAT itself is
// replaced in one step.
void installBatchFile(Program& program) {
  DosFiles& files = program.services.files;
  Replacement& kept = program.vars.keptBatchFile;
  kept = Replacement(kTemporaryKeptBatchFileName, kKeptBatchFileName);
  if (files.entryAt(kBatchFileName).kind != EntryKind::none) {
    FileHandle earlier = 0;
    if (!files.fileOpen(kBatchFileName, readOnly, earlier)) endUnableToCreateBatchFile(program);
    const bool copied = stageCopy(program, kept, earlier);
    files.fileClose(earlier);
    if (!copied || !kept.commit(files)) endUnableToCreateBatchFile(program);
  }
  if (!program.vars.newBatchFile.commit(files)) endUnableToCreateBatchFile(program);
  // RIDARUZU.BAT is in place; a directory that cannot be flushed now ends the
  // run before any record changes, as any other refusal of the file service.
  // The current directory is named as ".", which reaches it whatever its
  // host name holds.
  if (!files.syncDirectory(".")) program.services.failures.raise(files.lastError());
}

}  // namespace

void Program::commitConversion() {
  if (services.lists.listCount(vars.batchLineList) == 0) return;
  backUpAreaFile(*this);
  installBatchFile(*this);
  rewriteTaggedRecords(*this);
  console.terminal().releaseSignals();
}

}  // namespace tolvex
