// Batch file writer: RIDARUZU.BAT runs the converter once per converted area.
//
// The batch file is the only record of the converted areas' Hudson board
// numbers, so it is on disk before any record of AREAFILE.GE changes: its
// whole content goes to RIDARUZU.$$$, which is flushed, and the commit of
// the conversion (conversion_commit.cpp) gives it its name before it
// rewrites a record. The signals that would end or suspend the run wait from
// the first file written until the commit is complete, so a run is never cut
// off half converted.
#include "convert/batch_file.h"

#include "console/dos/text_file.h"
#include "console/screen/console.h"
#include "console/text/failure.h"
#include "convert/safe_replace.h"
#include "driver/program.h"
#include "driver/texts.h"

namespace tolvex {

namespace {

constexpr char kEchoOff[] = "@ECHO OFF";
constexpr char kCreatedBy[] = "REM Batch created by TOLVEX version ";
constexpr char kEndComment[] = "REM eof - ZUDAZORO.BAT";

void stageBatchFile(Program& program) {
  Services& services = program.services;
  if (!writeBatchContent(services.textFiles, services.text, services.lists,
                         program.vars.batchLineList, kTemporaryBatchFileName) ||
      !flushFileByName(services.files, kTemporaryBatchFileName)) {
    endUnableToCreateBatchFile(program);
  }
  if (services.files.fileExists(kBatchFileName) && !mayReplace(services.files, kBatchFileName)) {
    endUnableToCreateBatchFile(program);
  }
}

}  // namespace

void endUnableToCreateBatchFile(Program& program) {
  removeIfPresent(program.services.files, kTemporaryBatchFileName);
  program.fatalExit("Unable to create ZUDAZORO.BAT", 9);
}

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
}

}  // namespace tolvex
