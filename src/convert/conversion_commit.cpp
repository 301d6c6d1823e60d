// The commit of a conversion: the step after which the tagged areas are JAM
// areas.
//
// The batch file writer has left the whole new batch file, flushed, under
// its temporary name. The commit copies AREAFILE.GE to AREAFILE.BAK, keeps
// an earlier RIDARUZU.BAT as RIDARUZU.BAK, gives the new batch file its
// name in one step and flushes the directory; only then are the records
// rewritten. The signals held since the batch file writer began wait until
// the last record is on disk.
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

[[noreturn]] void endUnableToBackUp(Program& program) {
  removeIfPresent(program.services.files, kTemporaryBatchFileName);
  program.fatalExit("Unable to back up AREAFILE.GE, nothing converted", 8);
}

void backUpAreaFile(Program& program) {
  Services& services = program.services;
  const ShortString gechoPath = program.vars.gechoPath;
  if (!copyFileFlushed(services.files,
                       services.text.concatenate(gechoPath, area_layout::kAreaFileName),
                       services.text.concatenate(gechoPath, kAreaBackupName)) ||
      !services.files.syncDirectory(gechoPath)) {
    endUnableToBackUp(program);
  }
}

// An earlier batch file may be an earlier run's only record of its Hudson
// boards: it is copied aside, so RIDARUZU.BAT itself is replaced in one step.
void installBatchFile(Program& program) {
  DosFiles& files = program.services.files;
  if (files.fileExists(kBatchFileName) &&
      !copyFileFlushed(files, kBatchFileName, kKeptBatchFileName)) {
    endUnableToCreateBatchFile(program);
  }
  if (!files.renameFile(kTemporaryBatchFileName, kBatchFileName)) {
    endUnableToCreateBatchFile(program);
  }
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
  console.releaseSignals();
}

}  // namespace tolvex
