// Batch file writer: RIDARUZU.BAT runs the converter once per converted area.
//
// The batch file is the only record of the converted areas' Hudson board
// numbers, so it is on disk before any record of AREAFILE.GE changes: its
// whole content goes to RIDARUZU.$$$, which is flushed; AREAFILE.GE is
// copied to AREAFILE.BAK; an earlier RIDARUZU.BAT is kept as RIDARUZU.BAK;
// RIDARUZU.$$$ is renamed to RIDARUZU.BAT in one step and the directory
// flushed. Only then are the records rewritten. The signals that would end
// or suspend the run wait from the first file written until the last record
// is on disk, so a run is never cut off half converted.
#include "convert/batch_file.h"

#include "console/dos/text_file.h"
#include "console/screen/console.h"
#include "console/text/failure.h"
#include "convert/area_update.h"
#include "convert/safe_replace.h"
#include "driver/program.h"
#include "driver/texts.h"

namespace tolvex {

namespace {

constexpr char kBatchFileName[] = "RIDARUZU.BAT";
constexpr char kTemporaryBatchFileName[] = "RIDARUZU.$$$";
constexpr char kKeptBatchFileName[] = "RIDARUZU.BAK";
constexpr char kAreaBackupName[] = "AREAFILE.BAK";

constexpr char kEchoOff[] = "@ECHO OFF";
constexpr char kCreatedBy[] = "REM Batch created by TOLVEX version ";
constexpr char kEndComment[] = "REM eof - ZUDAZORO.BAT";

[[noreturn]] void endUnableToCreate(Program& program) {
  removeIfPresent(program.services.files, kTemporaryBatchFileName);
  program.fatalExit("Unable to create ZUDAZORO.BAT", 9);
}

[[noreturn]] void endUnableToBackUp(Program& program) {
  removeIfPresent(program.services.files, kTemporaryBatchFileName);
  program.fatalExit("Unable to back up AREAFILE.GE, nothing converted", 8);
}

void stageBatchFile(Program& program) {
  Services& services = program.services;
  if (!writeBatchContent(services.textFiles, services.text, services.lists,
                         program.vars.batchLineList, kTemporaryBatchFileName) ||
      !flushFileByName(services.files, kTemporaryBatchFileName)) {
    endUnableToCreate(program);
  }
  if (services.files.fileExists(kBatchFileName) && !mayReplace(services.files, kBatchFileName)) {
    endUnableToCreate(program);
  }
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
    endUnableToCreate(program);
  }
  if (!files.renameFile(kTemporaryBatchFileName, kBatchFileName)) endUnableToCreate(program);
  // RIDARUZU.BAT is in place; a directory that cannot be flushed now ends the
  // run before any record changes, as any other refusal of the file service.
  // The current directory is named as ".", which reaches it whatever its
  // host name holds.
  if (!files.syncDirectory(".")) {
    program.services.failures.raise(files.lastError());
  }
}

}  // namespace

bool writeBatchContent(TextFiles& textFiles, TextServices& text, StringLists& lists,
                       ListHandle batchLines, const ShortString& name) {
  TextFile file;
  if (!textFiles.textFileOpen(
          file, name, TextFileMode::create,
          text_file_option::kLineBreakBefore | text_file_option::kReportWriteFailures)) {
    return false;
  }
  textFiles.textFileWrite(file, kEchoOff);
  textFiles.textFileWriteLine(file, text.concatenate(kCreatedBy, kVersionText));
  // The copyright notice is the banner's.
  textFiles.textFileWriteLine(file, text.concatenate("REM ", bannerLine2()));
  textFiles.textFileWriteLine(file, "");
  for (unsigned i = 1; i <= lists.listCount(batchLines); ++i) {
    textFiles.textFileWriteLine(file, lists.listGet(batchLines, i));
  }
  textFiles.textFileWriteLine(file, "");
  textFiles.textFileWriteLine(file, kEndComment);
  textFiles.textFileClose(file);
  return file.writeError == 0;
}

void Program::writeBatchFile() {
  if (services.lists.listCount(vars.batchLineList) == 0) return;
  vars.batchWritten = 1;

  console.holdSignals();
  stageBatchFile(*this);
  backUpAreaFile(*this);
  installBatchFile(*this);
  rewriteTaggedRecords(*this);
  console.releaseSignals();
}

}  // namespace tolvex
