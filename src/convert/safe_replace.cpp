#include "convert/safe_replace.h"

#include <array>
#include <cstdint>

#include "text/failure.h"

namespace tolvex {

namespace {

constexpr unsigned kCopyChunk = 8192;

// Copies an open file from its start to an open, empty target and flushes
// the target; false when a read, a write or the flush is refused or short.
bool copyFlushed(DosFiles& files, FileHandle source, FileHandle target) {
  const std::int64_t length = files.fileLength(source);
  if (length < 0 || files.fileSeek(source, 0, fromStart) != 0) return false;
  std::array<unsigned char, kCopyChunk> chunk;
  std::int64_t copied = 0;
  while (copied < length) {
    const unsigned got = files.fileRead(source, chunk.data(), chunk.size());
    if (got == 0 || files.fileWrite(target, chunk.data(), got) != got) return false;
    copied += got;
  }
  return copied == length && files.fileFlush(target);
}

// Opens the file a name holds for reading when it is the file of that
// identity; nothing otherwise.
std::optional<FileHandle> openSameFile(DosFiles& files, const ShortString& name,
                                       const FileIdentity& identity) {
  FileHandle handle = 0;
  if (!files.fileOpen(name, readOnly, handle)) return std::nullopt;
  if (files.fileIdentity(handle) == identity) return handle;
  files.fileClose(handle);
  return std::nullopt;
}

}  // namespace

bool Replacement::nameMayBeTaken(DosFiles& files) const {
  const DosEntry entry = files.entryAt(name_);
  return entry.kind == EntryKind::none || (entry.kind == EntryKind::file && !entry.readOnly);
}

bool Replacement::clearTemporaryName(DosFiles& files) {
  const DosEntry entry = files.entryAt(temporaryName_);
  if (entry.kind == EntryKind::none) return true;
  if (!isRunsTemporary(entry)) return false;
  const std::optional<FileHandle> probe = openSameFile(files, temporaryName_, entry.identity);
  if (!probe) return false;
  // The leftover goes while this run holds its lock: a run that made the
  // file just now and has not locked it yet then finds its lock taken, or
  // its name gone, and gives up instead of writing a file nobody will find.
  const bool held = isLockedElsewhere(files, *probe);
  const bool cleared = !held && files.deleteIfSameFile(temporaryName_, entry.identity);
  files.fileClose(*probe);
  return cleared;
}

bool Replacement::isLockedElsewhere(DosFiles& files, FileHandle handle) {
  const bool held = !files.fileLock(handle) && files.lastError() == dos_error::kLockViolation;
  metAnotherRun_ = metAnotherRun_ || held;
  return held;
}

bool Replacement::isRunsTemporary(const DosEntry& entry) {
  return entry.kind == EntryKind::file && entry.ownedByUser && entry.links == 1;
}

bool Replacement::temporaryInUse(DosFiles& files) {
  const DosEntry entry = files.entryAt(temporaryName_);
  // The run's own file holds its own lock.
  if (!isRunsTemporary(entry) || (made_ && entry.identity == *made_)) return false;
  const std::optional<FileHandle> probe = openSameFile(files, temporaryName_, entry.identity);
  if (!probe) return false;
  const bool held = isLockedElsewhere(files, *probe);
  // Closing the probe gives back a lock it took.
  files.fileClose(*probe);
  return held;
}

bool Replacement::create(DosFiles& files, FileHandle& handle) {
  FileHandle created = 0;
  if (!files.fileCreateNew(temporaryName_, created)) return false;
  made_ = files.fileIdentity(created);
  lock_ = created;
  // Locked at once, so that no other run takes the file for a leftover. A
  // file system that keeps no locks gives none.
  if (!made_ || isLockedElsewhere(files, created)) return false;
  // Another run that took the file for a leftover before the lock was taken
  // has removed it, and may have made its own under the name since.
  if (files.entryAt(temporaryName_).identity != *made_) {
    metAnotherRun_ = true;
    return false;
  }
  handle = created;
  return true;
}

bool Replacement::holds(DosFiles& files, FileHandle handle) const {
  return made_ && files.fileIdentity(handle) == made_;
}

bool Replacement::stageCopyOf(DosFiles& files, FileHandle source) {
  FileHandle target = 0;
  return clearTemporaryName(files) && create(files, target) && copyFlushed(files, source, target);
}

bool Replacement::commit(DosFiles& files) {
  if (!made_) return true;
  if (!files.renameFile(temporaryName_, name_)) return false;
  made_.reset();
  releaseLock(files);
  return true;
}

void Replacement::abandon(DosFiles& files) {
  if (!made_) return;
  files.deleteIfSameFile(temporaryName_, *made_);
  made_.reset();
  releaseLock(files);
}

void Replacement::releaseLock(DosFiles& files) {
  if (lock_) files.fileClose(*lock_);
  lock_.reset();
}

}  // namespace tolvex
