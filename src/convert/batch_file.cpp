// Batch file writer: RIDARUZU.BAT runs the converter once per converted area.
//
// The batch file is the only record of the converted areas' Hudson board
// numbers, so it is on disk before any record of AREAFILE.GE changes: its
// whole content goes to RIDARUZU.$$$, which is flushed, and a copy of an
// earlier RIDARUZU.BAT to RIDARUZU.BK$. Neither name RIDARUZU.BAT nor
// RIDARUZU.BAK changes here: the commit of the conversion
// (conversion_commit.cpp) gives both files their names before it rewrites a
// record. The signals that would end or suspend the run wait from the first
// file written until the commit is complete, so a run is never cut off half
// converted.
#include "convert/batch_file.h"

#include "convert/area_update.h"
#include "convert/program.h"
#include "convert/safe_replace.h"
#include "convert/texts.h"
#include "dos/text_file.h"
#include "formats/batch/converter_line.h"
#include "screen/console.h"
#include "version.h"

namespace tolvex {

namespace {

constexpr char kEchoOff[] = "@ECHO OFF";
constexpr char kCreatedBy[] = "REM Batch created by TOLVEX version ";
constexpr char kEndComment[] = "REM eof - ZUDAZORO.BAT";

// The new batch file is made whole under its temporary name, flushed; the
// commit gives it its name. The replacement makes the file, and holds its
// lock; the text file then writes that very file (a create never goes
// through a link, and the handle must be of the file made).
void stageBatchFile(Program& program) {
  Services& services = program.services;
  Replacement& batch = program.staged.newBatchFile;
  batch = Replacement(kTemporaryBatchFileName, kBatchFileName);
  FileHandle made = 0;
  if (!mayTakeName(program, batch) || !batch.clearTemporaryName(services.files) ||
      !batch.create(services.files, made)) {
    endIfAnotherRunWrites(program, batch);
    endUnableToCreateBatchFile(program);
  }
  TextFile file;
  if (!services.textFiles.textFileOpen(file, kTemporaryBatchFileName, TextFileMode::create,
                                       text_file_option::kLineBreakBefore |
                                           text_file_option::kReportWriteFailures |
                                           text_file_option::kFlushAtClose) ||
      !batch.holds(services.files, file.handle)) {
    endUnableToCreateBatchFile(program);
  }
  if (!writeBatchContent(services.textFiles, services.text, converterLines(program.conversion),
                         file)) {
    endUnableToCreateBatchFile(program);
  }
}

// An earlier batch file may be an earlier run's only record of its Hudson
// boards: a copy of it becomes RIDARUZU.BAK at the commit, so that
// RIDARUZU.BAT itself is replaced in one step.
void stageKeptBatchFile(Program& program) {
  DosFiles& files = program.services.files;
  Replacement& kept = program.staged.keptBatchFile;
  kept = Replacement(kTemporaryKeptBatchFileName, kKeptBatchFileName);
  if (files.entryAt(kBatchFileName).kind == EntryKind::none) return;
  FileHandle earlier = 0;
  if (!files.fileOpen(kBatchFileName, readOnly, earlier)) endUnableToCreateBatchFile(program);
  const bool copied = mayTakeName(program, kept) && kept.stageCopyOf(files, earlier);
  files.fileClose(earlier);
  if (!copied) {
    endIfAnotherRunWrites(program, kept);
    endUnableToCreateBatchFile(program);
  }
}

}  // namespace

void endUnableToCreateBatchFile(Program& program) {
  program.fatalExit("Unable to create ZUDAZORO.BAT", convert_exit::kBatchFileUnwritable);
}

std::vector<ShortString> converterLines(const Conversion& conversion) {
  std::vector<ShortString> lines;
  for (const HudsonArea& area : conversion.areas) {
    if (area.tagged) lines.push_back(converterLine(area.board, area.jamBasePath));
  }
  return lines;
}

bool writeBatchContent(TextFiles& textFiles, TextServices& text,
                       const std::vector<ShortString>& lines, TextFile& file) {
  textFiles.textFileWrite(file, kEchoOff);
  textFiles.textFileWriteLine(file, text.concatenate(kCreatedBy, kVersionText));
  // The copyright notice is the banner's.
  textFiles.textFileWriteLine(file, text.concatenate("REM ", bannerLine2()));
  textFiles.textFileWriteLine(file, "");
  for (const ShortString& line : lines) textFiles.textFileWriteLine(file, line);
  textFiles.textFileWriteLine(file, "");
  textFiles.textFileWriteLine(file, kEndComment);
  textFiles.textFileClose(file);
  return file.writeError == 0;
}

void Program::writeBatchFile() {
  if (taggedCount(conversion) == 0) return;
  console.holdSignals();
  stageBatchFile(*this);
  stageKeptBatchFile(*this);
}

}  // namespace tolvex
