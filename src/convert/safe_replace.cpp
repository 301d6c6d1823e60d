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
  return entry.kind == EntryKind::none ||
         (entry.kind == EntryKind::file && !entry.readOnly && entry.removable);
}

bool Replacement::isRunsTemporary(const DosEntry& entry) {
  return entry.kind == EntryKind::file && entry.ownedByUser && entry.links == 1;
}

bool Replacement::takeLock(DosFiles& files, FileHandle handle) {
  if (files.fileLock(handle)) return true;
  switch (files.lastError()) {
    case dos_error::kLockViolation:
      refusal_ = Refusal::anotherRun;
      break;
    case dos_error::kInvalidFunction:
      refusal_ = Refusal::noLocks;
      break;
    default:
      refusal_ = Refusal::refused;
  }
  return false;
}

bool Replacement::holdLeftover(DosFiles& files, const DosEntry& entry) {
  const std::optional<FileHandle> probe = openSameFile(files, temporaryName_, entry.identity);
  if (!probe) return false;
  if (!takeLock(files, *probe)) {
    files.fileClose(*probe);
    return false;
  }
  leftover_ = Held{entry.identity, *probe};
  return true;
}

bool Replacement::makeLockedFile(DosFiles& files, const ShortString& name) {
  FileHandle created = 0;
  if (!files.fileCreateNew(name, created)) return false;
  const std::optional<FileIdentity> identity = files.fileIdentity(created);
  if (!identity) {
    files.fileClose(created);
    return false;
  }
  made_ = Held{*identity, created};
  stagingName_ = name;
  // Locked at once. Another run that took the file for a leftover in the
  // moment before holds its lock now, and this run gives way.
  return takeLock(files, created);
}

ShortString Replacement::secondTemporaryName(char digit) const {
  const auto column = static_cast<unsigned>(temporaryName_.length() - 1);
  return replacePart(temporaryName_, column, 1, ShortString(std::string(1, digit)));
}

bool Replacement::create(DosFiles& files, FileHandle& handle) {
  refusal_ = Refusal::refused;
  const DosEntry entry = files.entryAt(temporaryName_);
  if (entry.kind == EntryKind::none) {
    if (!makeLockedFile(files, temporaryName_)) return false;
  } else {
    if (!isRunsTemporary(entry) || !holdLeftover(files, entry)) return false;
    for (char digit = '1'; digit <= '9' && !made_; ++digit) {
      const ShortString second = secondTemporaryName(digit);
      const DosEntry held = files.entryAt(second);
      if (isRunsTemporary(held)) passedLeftovers_.emplace_back(second, held.identity);
      if (held.kind == EntryKind::none && !makeLockedFile(files, second) && made_) return false;
    }
    if (!made_) return false;
  }
  refusal_ = Refusal::none;
  handle = made_->handle;
  return true;
}

bool Replacement::holds(DosFiles& files, FileHandle handle) const {
  return made_ && files.fileIdentity(handle) == made_->identity;
}

bool Replacement::stageCopyOf(DosFiles& files, FileHandle source) {
  FileHandle target = 0;
  if (!create(files, target)) return false;
  if (copyFlushed(files, source, target)) return true;
  refusal_ = Refusal::refused;
  return false;
}

bool Replacement::temporaryInUse(DosFiles& files) {
  const DosEntry entry = files.entryAt(temporaryName_);
  // The files this run holds hold its own locks.
  if (!isRunsTemporary(entry) || (made_ && entry.identity == made_->identity) ||
      (leftover_ && entry.identity == leftover_->identity)) {
    return false;
  }
  const std::optional<FileHandle> probe = openSameFile(files, temporaryName_, entry.identity);
  if (!probe) return false;
  const bool held = !files.fileLock(*probe) && files.lastError() == dos_error::kLockViolation;
  // Closing the probe gives back a lock it took.
  files.fileClose(*probe);
  return held;
}

bool Replacement::commit(DosFiles& files) {
  if (!made_) return true;
  if (!files.renameFile(stagingName_, name_)) return false;
  given_ = made_->identity;
  release(files, made_);
  // The run is sure to convert now: the leftovers go, after the new file has
  // its name, while the run still holds the leftover's lock.
  if (leftover_) files.deleteIfSameFile(temporaryName_, leftover_->identity);
  for (const auto& [second, identity] : passedLeftovers_) files.deleteIfSameFile(second, identity);
  passedLeftovers_.clear();
  release(files, leftover_);
  return true;
}

void Replacement::abandon(DosFiles& files) {
  if (made_) files.deleteIfSameFile(stagingName_, made_->identity);
  release(files, made_);
  release(files, leftover_);
  passedLeftovers_.clear();
}

void Replacement::withdraw(DosFiles& files) {
  if (given_) files.deleteIfSameFile(name_, *given_);
  given_.reset();
}

void Replacement::release(DosFiles& files, std::optional<Held>& held) {
  if (held) files.fileClose(held->handle);
  held.reset();
}

}  // namespace tolvex
