// Area file update: the tagged Hudson areas become JAM areas.
//
// Nothing reaches the disk here until the batch file that records every
// converted area's Hudson board is in place: `updateAreaFile` opens
// AREAFILE.GE for reading and writing, makes sure it is still the file the
// reader saw (GEcho or its setup may have changed it while the operator sat
// at the selection screen, and stale offsets would then point into other
// areas), prepares the progress display and collects one converter line per
// tagged area. `rewriteTaggedRecords`, called by the commit of the
// conversion, then changes exactly three fields per record: 51 bytes at
// record offset 112, 2 bytes at 224 and the single byte 3 at 242, written
// together in one write from offset 112 to 242. No other byte changes, and
// the file is never extended or shortened.
#include "convert/area_update.h"

#include <algorithm>
#include <vector>

#include "convert/area_reader.h"
#include "convert/program.h"
#include "convert/safe_replace.h"
#include "convert/tagged_area.h"
#include "text/failure.h"

namespace tolvex {

namespace {

using namespace area_layout;

constexpr std::uint16_t kLowestNewBoard = 201;
constexpr std::uint32_t kHighestBoard = 0xFFFF;
constexpr char kProgressLabel[] = "Converting area ";

// The progress display: rows 2 to 22 below the title and its line; row 23
// (the lower line) and rows 0 and 1 keep what the selection screen drew.
constexpr int kProgressTop = 2;
constexpr int kProgressBottom = 22;
constexpr int kKeyHelpRow = 24;
constexpr int kLastColumn = 79;
constexpr int kProgressStartRow = 1;
constexpr int kScrollAfterLine = 21;

ShortString areaFilePath(Program& program) {
  return program.services.text.concatenate(program.conversion.setup.gechoDirectory, kAreaFileName);
}

bool sameHeader(const AreaHeader& a, const AreaHeader& b) {
  return a.headerFirstWord == b.headerFirstWord && a.recordSize == b.recordSize &&
         a.connectionCount == b.connectionCount;
}

// Positions AREAFILE.GE; a seek that does not arrive is raised as a failure.
void seekTo(Program& program, std::uint32_t position) {
  const auto target = static_cast<std::int32_t>(position);
  if (program.services.files.fileSeek(program.gechoFiles.areaFile, target, fromStart) != target) {
    program.services.failures.raise(dos_error::kSeekError);
  }
}

// Reads bytes at a file position. The file's length was checked first, so a
// short read is a failure of the disk, raised as such.
void readAt(Program& program, std::uint32_t position, unsigned char* bytes, unsigned count) {
  seekTo(program, position);
  if (program.services.files.fileRead(program.gechoFiles.areaFile, bytes, count) != count) {
    program.services.failures.raise(dos_error::kReadFault);
  }
}

bool headerUnchanged(Program& program) {
  std::array<unsigned char, kHeaderSize> bytes{};
  readAt(program, 0, bytes.data(), bytes.size());
  return sameHeader(decodeAreaHeader(bytes), program.conversion.areaFile.header);
}

// Every area record still holds the bytes the reader saw (the length and the
// header were checked first, so the blocks lie where they lay). Any change,
// to a tagged area or another, ends the run: a board given meanwhile to an
// untagged area, or a JAM base named by one, would otherwise be handed out
// twice.
bool recordsUnchanged(Program& program) {
  const AreaHeader& header = program.conversion.areaFile.header;
  const std::uint32_t stride = areaStrideOf(header);
  std::vector<unsigned char> record(header.recordSize);
  RecordDigest digest;
  for (std::int64_t offset = kHeaderSize; offset < program.conversion.areaFile.length;
       offset += stride) {
    readAt(program, static_cast<std::uint32_t>(offset), record.data(),
           static_cast<unsigned>(record.size()));
    digest.add(record);
  }
  return digest.value() == program.conversion.areaFile.recordsDigest;
}

// The name AREAFILE.GE still leads to the open file (a setup program that
// saves by rename leaves the open file unlinked), and the file's length,
// header and records are as the reader saw them.
bool stillTheFileThatWasRead(Program& program) {
  return areaFileStillNamedAsRead(program) && headerUnchanged(program) && recordsUnchanged(program);
}

void prepareProgressDisplay(Console& console) {
  console.hideCursor();
  console.clearRegion(kProgressTop, 0, kProgressBottom, kLastColumn);
  console.clearRegion(kKeyHelpRow, 0, kKeyHelpRow, kLastColumn);
  console.moveCursor(kProgressStartRow, 0);
}

void showProgressLine(Console& console, const TaggedArea& area, int& progressRow) {
  console.newLine();
  console.writeText(kProgressLabel);
  // The tag and path come from AREAFILE.GE and the operator: shown as glyphs.
  if (!area.progressText.empty()) {
    console.writeGlyphs(static_cast<int>(area.progressText.length()), area.progressText);
  }
  ++progressRow;
  if (progressRow > kScrollAfterLine) {
    console.scrollRegion(kProgressTop, 0, kProgressBottom, kLastColumn, ScrollDirection::up);
    console.moveCursor(kScrollAfterLine, 0);
  }
  console.flush();
}

// The bytes of a record from the first field the conversion changes to the
// last: the JAM base path, the board number and the message base type, with
// the record's own bytes between them.
constexpr std::uint32_t kChangedSpanStart = kMessageBasePathOffset;
constexpr std::uint32_t kChangedSpanSize = kMessageBaseTypeOffset + 1 - kChangedSpanStart;

// Before the first record is written nothing is converted: the new batch
// file, whose lines no area answers, is taken back (the lines of the
// earlier batch files are in RIDARUZU.BAK).
[[noreturn]] void endChangedBeforeTheRewrite(Program& program) {
  program.staged.newBatchFile.withdraw(program.services.files);
  program.fatalExit(
      "AREAFILE.GE was replaced, moved or cut by another program before its records were "
      "rewritten: no area converted, RIDARUZU.BAT taken back. Run tolvex again.",
      convert_exit::kSystemFailure);
}

// After it, the records went into the open file, which the name may no
// longer lead to; the batch file stays, the record of their boards.
[[noreturn]] void endChangedDuringTheRewrite(Program& program) {
  program.fatalExit(
      "AREAFILE.GE was replaced, moved or cut by another program while its records were "
      "rewritten: they went into a file that may no longer be AREAFILE.GE. See RECOVERY in "
      "tolvex(1) before you run GEcho or RIDARUZU.BAT.",
      convert_exit::kSystemFailure);
}

[[noreturn]] void endChanged(Program& program, unsigned recordsWritten) {
  if (recordsWritten == 0) endChangedBeforeTheRewrite(program);
  endChangedDuringTheRewrite(program);
}

// A record becomes a JAM area in one positioned write of its changed span,
// so that a failing write leaves it either as it was or converted whole (a
// write that stores only part of the span writes the path first, and the
// type last). The span's own bytes are read first: a read that comes short
// is a file cut meanwhile, when the name or the length tells so.
void rewriteRecord(Program& program, const TaggedArea& area, std::uint16_t newBoard,
                   unsigned recordsWritten) {
  std::array<unsigned char, kChangedSpanSize> span{};
  const std::uint32_t start = area.recordOffset + kChangedSpanStart;
  seekTo(program, start);
  if (program.services.files.fileRead(program.gechoFiles.areaFile, span.data(), span.size()) !=
      span.size()) {
    if (!areaFileStillNamedAsRead(program)) endChanged(program, recordsWritten);
    program.services.failures.raise(dos_error::kReadFault);
  }
  const auto path = messageBasePathField(area.jamBasePath);
  std::copy(path.begin(), path.end(), span.begin());
  span[kBoardNumberOffset - kChangedSpanStart] = static_cast<unsigned char>(newBoard & 0xFF);
  span[kBoardNumberOffset + 1 - kChangedSpanStart] = static_cast<unsigned char>(newBoard >> 8);
  span[kMessageBaseTypeOffset - kChangedSpanStart] = kBaseTypeJam;
  DosFiles& files = program.services.files;
  if (files.fileWriteAt(program.gechoFiles.areaFile, start, span.data(), span.size()) !=
      span.size()) {
    program.services.failures.raise(files.lastError());
  }
}

void flushAreaFile(Program& program) {
  DosFiles& files = program.services.files;
  if (!files.fileFlush(program.gechoFiles.areaFile)) {
    program.services.failures.raise(files.lastError());
  }
}

// One run at a time converts: the lock of AREAFILE.GE is held from the
// check that it is unchanged until its last record is rewritten and it is
// closed. A second run that presses Enter meanwhile ends with nothing
// changed, so two runs never share the temporary files or give one area
// file two batch files. Holding the lock also makes any temporary file found
// in the GEcho directory a leftover of a run that ended without cleaning up.
// Beside it, for the same span, a lock of the kind other programs take with
// fcntl or lockf (a DOS program under an emulator whose file sharing maps to
// them): a program that holds one keeps the run from converting, and one
// that asks for one meanwhile is refused. Where the file system keeps no
// locks, nothing could keep a second run out: the run ends before it writes
// anything.
void endUnlessLocked(Program& program, bool locked, const char* heldElsewhere) {
  if (locked) return;
  DosFiles& files = program.services.files;
  if (files.lastError() == dos_error::kLockViolation) {
    program.fatalExit(heldElsewhere, convert_exit::kNothingConverted);
  }
  if (files.lastError() == dos_error::kInvalidFunction) endWithoutLocks(program, kAreaFileName);
  program.services.failures.raise(files.lastError());
}

void lockAreaFile(Program& program) {
  DosFiles& files = program.services.files;
  const FileHandle handle = program.gechoFiles.areaFile;
  endUnlessLocked(program, files.fileLock(handle),
                  "Another run is converting AREAFILE.GE, nothing converted");
  endUnlessLocked(program, files.fileLockWhole(handle),
                  "Another program holds a lock on AREAFILE.GE, nothing converted");
}

// Another GEcho setup sharing the JAM base directory, or GEcho itself, may
// have made a base under a name this run handed out while the operator sat
// at the screen. A converted area must not share it: it gets a fresh name in
// its directory, as the reader would give it now, before anything is
// written.
void renameAreasWhoseBasesAppeared(Program& program) {
  for (HudsonArea& area : program.conversion.areas) {
    if (!area.tagged || !program.names.baseFilesExist(area.jamBasePath)) continue;
    const ShortString directory = leftPart(area.jamBasePath, findLast("\\", area.jamBasePath));
    const std::optional<ShortString> fresh = program.names.makeUnique(directory, area.tag);
    if (!fresh) {
      const RunEnd end = noUniqueNameIn(directory);
      program.fatalExit(end.message, end.exitCode);
    }
    area.jamBasePath = *fresh;
  }
}

void closeAreaFile(Program& program) {
  program.services.files.fileClose(program.gechoFiles.areaFile);
  program.gechoFiles.areaFileOpen = false;
}

}  // namespace

bool areaFileStillNamedAsRead(Program& program) {
  DosFiles& files = program.services.files;
  const FileHandle handle = program.gechoFiles.areaFile;
  return files.namesFile(areaFilePath(program), handle) &&
         files.fileLength(handle) == program.conversion.areaFile.length;
}

void endUnlessAreaFileAsRead(Program& program) {
  if (!stillTheFileThatWasRead(program)) {
    program.fatalExit("AREAFILE.GE has changed since it was read, nothing converted",
                      convert_exit::kNothingConverted);
  }
}

bool mayTakeName(Program& program, const Replacement& replacement) {
  DosFiles& files = program.services.files;
  if (!replacement.nameMayBeTaken(files)) return false;
  if (files.entryAt(areaFilePath(program)).kind != EntryKind::link) return true;
  const DosEntry taken = files.entryAt(replacement.name());
  return taken.kind != EntryKind::file ||
         files.fileIdentity(program.gechoFiles.areaFile) != taken.identity;
}

void endWithoutLocks(Program& program, const ShortString& name) {
  TextServices& text = program.services.text;
  program.fatalExit(
      text.concatenate(text.concatenate("Unable to lock ", name),
                       ", nothing converted: its file system keeps no locks. On NFS start its "
                       "lock service (rpc.statd), or convert on a disk of this machine."),
      convert_exit::kNothingConverted);
}

void endIfLockRefused(Program& program, Replacement& replacement) {
  if (replacement.refusal() == Replacement::Refusal::noLocks) {
    endWithoutLocks(program, replacement.temporaryName());
  }
  if (replacement.refusal() != Replacement::Refusal::anotherRun &&
      !replacement.temporaryInUse(program.services.files)) {
    return;
  }
  TextServices& text = program.services.text;
  program.fatalExit(
      text.concatenate(text.concatenate("Another run is writing ", replacement.temporaryName()),
                       ", nothing converted"),
      convert_exit::kNothingConverted);
}

std::array<unsigned char, kMessageBasePathSize> messageBasePathField(
    const ShortString& jamBasePath) {
  // Every JAM base path the program hands out has at most 50 characters, so
  // its NUL always fits; the cut only guards the field's end.
  std::array<unsigned char, kMessageBasePathSize> field{};
  const std::size_t length = std::min(jamBasePath.length(), field.size() - 1);
  std::copy_n(jamBasePath.data(), length, field.begin());
  return field;
}

std::uint32_t firstNewBoard(std::uint16_t highestBoard) {
  return std::max<std::uint32_t>(kLowestNewBoard, highestBoard + 1U);
}

void Program::updateAreaFile() {
  // The conversion decides by what is on disk now, not by what the
  // directories held when the run started.
  lookAtDisksAfresh();
  const ShortString path = areaFilePath(*this);
  FileHandle handle = 0;
  if (!services.files.fileOpen(path, readWrite, handle)) {
    fatalExit(services.text.concatenate("Unable to open ", path), convert_exit::kNothingConverted);
  }
  gechoFiles.areaFile = handle;
  gechoFiles.areaFileOpen = true;
  lockAreaFile(*this);
  endUnlessAreaFileAsRead(*this);
  renameAreasWhoseBasesAppeared(*this);

  prepareProgressDisplay(console);
  const unsigned converted = taggedCount(conversion);
  // Without a tagged area nothing follows: the file is left as it was.
  if (converted == 0) closeAreaFile(*this);
  // Board numbers are 16 bits: past 65535 they would wrap onto boards in use.
  if (firstNewBoard(conversion.areaFile.highestBoard) + converted - 1 > kHighestBoard) {
    fatalExit(services.text.concatenate(
                  services.text.concatenate("Too few free board numbers above ",
                                            numberToText(conversion.areaFile.highestBoard)),
                  ", nothing converted"),
              convert_exit::kNothingConverted);
  }
}

void rewriteTaggedRecords(Program& program) {
  // Another program may have saved AREAFILE.GE by rename, moved it away or
  // cut it in the moments since the last check, while the names changed.
  if (!areaFileStillNamedAsRead(program)) endChangedBeforeTheRewrite(program);
  auto nextBoard =
      static_cast<std::uint16_t>(firstNewBoard(program.conversion.areaFile.highestBoard));
  int progressRow = kProgressStartRow;
  unsigned written = 0;
  for (unsigned i = 1; i <= selectionCount(program); ++i) {
    const auto area = taggedAreaAt(program, i);
    if (!area) continue;
    showProgressLine(program.console, *area, progressRow);
    rewriteRecord(program, *area, nextBoard, written);
    ++written;
    ++nextBoard;
  }
  flushAreaFile(program);
  // And while the records were written: they are then in a file that may
  // no longer be AREAFILE.GE.
  if (!areaFileStillNamedAsRead(program)) endChangedDuringTheRewrite(program);
  closeAreaFile(program);
}

}  // namespace tolvex
