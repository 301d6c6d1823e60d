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

// Where the batch files are staged beside: AREAFILE.GE, open, which a name
// taken must not lead to.
struct BatchFileSite {
  const GechoSetup& setup;
  FileHandle areaFile;
};

// The end of a run whose batch file cannot be written.
RunEnd unableToCreateBatchFile() {
  return {"Unable to create ZUDAZORO.BAT", convert_exit::kBatchFileUnwritable};
}

// A batch file is made whole under its temporary name, flushed; the commit
// gives it its name. The replacement makes the file, and holds its lock; the
// text file then writes that very file (a create never goes through a link,
// and the handle must be of the file made).
std::optional<RunEnd> stageBatchFile(Services& services, const BatchFileSite& site,
                                     Replacement& replacement,
                                     const std::vector<ShortString>& lines) {
  FileHandle made = 0;
  if (!mayTakeName(services, site.areaFile, site.setup, replacement) ||
      !replacement.create(services.files, made)) {
    if (std::optional<RunEnd> end = endIfLockRefused(services, replacement)) return end;
    return unableToCreateBatchFile();
  }
  TextFile file;
  if (!services.textFiles.textFileOpen(file, replacement.stagingName(), TextFileMode::create,
                                       text_file_option::kLineBreakBefore |
                                           text_file_option::kReportWriteFailures |
                                           text_file_option::kFlushAtClose) ||
      !replacement.holds(services.files, file.handle)) {
    return unableToCreateBatchFile();
  }
  if (!writeBatchContent(services.textFiles, services.text, lines, file)) {
    return unableToCreateBatchFile();
  }
  return std::nullopt;
}

// The lines of the earlier batch files that are still to be carried out may
// be the earlier runs' only record of their Hudson boards: they become
// RIDARUZU.BAK at the commit (earlier_batches.h), so that RIDARUZU.BAT
// itself is replaced in one step and holds this run's lines alone. Without
// an earlier batch file RIDARUZU.BAK stays as it is.
std::optional<RunEnd> stageKeptBatchFile(Services& services, const BatchFileSite& site,
                                         StagedFiles& staged,
                                         const std::vector<ShortString>& newLines) {
  DosFiles& files = services.files;
  Replacement& kept = staged.keptBatchFile;
  kept = Replacement(kTemporaryKeptBatchFileName, kKeptBatchFileName);
  const bool batchThere = files.entryAt(kBatchFileName).kind != EntryKind::none;
  const bool keptThere = files.entryAt(kKeptBatchFileName).kind != EntryKind::none;
  if (!batchThere && !keptThere) return std::nullopt;
  EarlierBatchTexts earlier;
  if (!mayTakeName(services, site.areaFile, site.setup, kept) ||
      (batchThere && !readWholeFile(files, kBatchFileName, earlier.batch)) ||
      (keptThere && !readWholeFile(files, kKeptBatchFileName, earlier.keptBatch))) {
    return unableToCreateBatchFile();
  }
  // A record that cannot be read shows no line done.
  if (files.entryAt(DoneRecord::kFileName).kind == EntryKind::file) {
    readWholeFile(files, DoneRecord::kFileName, earlier.doneRecord);
  }
  const std::vector<ShortString> pending = pendingEarlierLines(earlier, newLines);
  staged.pendingEarlierLines = static_cast<unsigned>(pending.size());
  return stageBatchFile(services, site, kept, pending);
}

}  // namespace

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

std::optional<RunEnd> writeBatchFile(Services& services, Console& console, FileHandle areaFile,
                                     const Conversion& conversion, StagedFiles& staged) {
  if (taggedCount(conversion) == 0) return std::nullopt;
  console.holdSignals();
  const std::vector<ShortString> lines = converterLines(conversion);
  const BatchFileSite site{conversion.setup, areaFile};
  staged.newBatchFile = Replacement(kTemporaryBatchFileName, kBatchFileName);
  if (std::optional<RunEnd> end = stageBatchFile(services, site, staged.newBatchFile, lines)) {
    return end;
  }
  return stageKeptBatchFile(services, site, staged, lines);
}

}  // namespace tolvex
