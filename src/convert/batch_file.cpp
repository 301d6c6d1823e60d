// Batch file writer: RIDARUZU.BAT runs the converter once per converted area.
//
// The batch file is the only record of the converted areas' Hudson board
// numbers, so it is on disk before any record of AREAFILE.GE changes: its
// whole content goes to RIDARUZU.$$$, which is flushed, and the lines of
// the earlier batch files still to be carried out to RIDARUZU.BK$, the
// coming RIDARUZU.BAK. Neither name RIDARUZU.BAT nor
// RIDARUZU.BAK changes here: the commit of the conversion
// (conversion_commit.cpp) gives both files their names before it rewrites a
// record. The signals that would end or suspend the run wait from the first
// file written until the commit is complete, so a run is never cut off half
// converted.
#include "convert/batch_file.h"

#include "convert/area_update.h"
#include "convert/earlier_batches.h"
#include "convert/program.h"
#include "convert/safe_replace.h"
#include "convert/texts.h"
#include "dos/text_file.h"
#include "formats/batch/converter_line.h"
#include "move/done_record.h"
#include "screen/console.h"
#include "version.h"

namespace tolvex {

namespace {

constexpr char kEchoOff[] = "@ECHO OFF";
constexpr char kCreatedBy[] = "REM Batch created by TOLVEX version ";
constexpr char kEndComment[] = "REM eof - ZUDAZORO.BAT";

// A batch file is made whole under its temporary name, flushed; the commit
// gives it its name. The replacement makes the file, and holds its lock; the
// text file then writes that very file (a create never goes through a link,
// and the handle must be of the file made).
void stageBatchFile(Program& program, Replacement& replacement,
                    const std::vector<ShortString>& lines) {
  Services& services = program.services;
  FileHandle made = 0;
  if (!mayTakeName(program, replacement) || !replacement.create(services.files, made)) {
    endIfLockRefused(program, replacement);
    endUnableToCreateBatchFile(program);
  }
  TextFile file;
  if (!services.textFiles.textFileOpen(file, replacement.stagingName(), TextFileMode::create,
                                       text_file_option::kLineBreakBefore |
                                           text_file_option::kReportWriteFailures |
                                           text_file_option::kFlushAtClose) ||
      !replacement.holds(services.files, file.handle)) {
    endUnableToCreateBatchFile(program);
  }
  if (!writeBatchContent(services.textFiles, services.text, lines, file)) {
    endUnableToCreateBatchFile(program);
  }
}

// The lines of the earlier batch files that are still to be carried out may
// be the earlier runs' only record of their Hudson boards: they become
// RIDARUZU.BAK at the commit (earlier_batches.h), so that RIDARUZU.BAT
// itself is replaced in one step and holds this run's lines alone. Without
// an earlier batch file RIDARUZU.BAK stays as it is.
void stageKeptBatchFile(Program& program, const std::vector<ShortString>& newLines) {
  DosFiles& files = program.services.files;
  Replacement& kept = program.staged.keptBatchFile;
  kept = Replacement(kTemporaryKeptBatchFileName, kKeptBatchFileName);
  const bool batchThere = files.entryAt(kBatchFileName).kind != EntryKind::none;
  const bool keptThere = files.entryAt(kKeptBatchFileName).kind != EntryKind::none;
  if (!batchThere && !keptThere) return;
  EarlierBatchTexts earlier;
  if (!mayTakeName(program, kept) ||
      (batchThere && !readWholeFile(files, kBatchFileName, earlier.batch)) ||
      (keptThere && !readWholeFile(files, kKeptBatchFileName, earlier.keptBatch))) {
    endUnableToCreateBatchFile(program);
  }
  // A record that cannot be read shows no line done.
  if (files.entryAt(DoneRecord::kFileName).kind == EntryKind::file) {
    readWholeFile(files, DoneRecord::kFileName, earlier.doneRecord);
  }
  const std::vector<ShortString> pending = pendingEarlierLines(earlier, newLines);
  program.staged.pendingEarlierLines = static_cast<unsigned>(pending.size());
  stageBatchFile(program, kept, pending);
}

}  // namespace

void endUnableToCreateBatchFile(Program& program) {
  program.fatalExit("Unable to create ZUDAZORO.BAT", convert_exit::kBatchFileUnwritable);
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

std::vector<ShortString> converterLines(const Conversion& conversion) {
  std::vector<ShortString> lines;
  for (const HudsonArea& area : conversion.areas) {
    if (area.tagged) lines.push_back(converterLine(area.board, area.jamBasePath));
  }
  return lines;
}

void Program::writeBatchFile() {
  if (taggedCount(conversion) == 0) return;
  console.holdSignals();
  const std::vector<ShortString> lines = converterLines(conversion);
  staged.newBatchFile = Replacement(kTemporaryBatchFileName, kBatchFileName);
  stageBatchFile(*this, staged.newBatchFile, lines);
  stageKeptBatchFile(*this, lines);
}

}  // namespace tolvex
