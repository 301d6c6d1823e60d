#include "convert/safe_replace.h"

#include <array>
#include <cstdint>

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

}  // namespace

bool Replacement::nameMayBeTaken(DosFiles& files) const {
  const DosEntry entry = files.entryAt(name_);
  return entry.kind == EntryKind::none || (entry.kind == EntryKind::file && !entry.readOnly);
}

bool Replacement::clearTemporaryName(DosFiles& files) const {
  const DosEntry entry = files.entryAt(temporaryName_);
  if (entry.kind == EntryKind::none) return true;
  const bool leftover = entry.kind == EntryKind::file && entry.ownedByUser && entry.links == 1;
  return leftover && files.deleteIfSameFile(temporaryName_, entry.identity);
}

bool Replacement::create(DosFiles& files, FileHandle& handle) {
  FileHandle created = 0;
  if (!files.fileCreateNew(temporaryName_, created)) return false;
  if (!adopt(files, created)) {
    files.fileClose(created);
    return false;
  }
  handle = created;
  return true;
}

bool Replacement::adopt(DosFiles& files, FileHandle handle) {
  made_ = files.fileIdentity(handle);
  return made_.has_value();
}

bool Replacement::stageCopyOf(DosFiles& files, FileHandle source) {
  FileHandle target = 0;
  if (!clearTemporaryName(files) || !create(files, target)) return false;
  const bool copied = copyFlushed(files, source, target);
  files.fileClose(target);
  return copied;
}

bool Replacement::commit(DosFiles& files) {
  if (!made_) return true;
  if (!files.renameFile(temporaryName_, name_)) return false;
  made_.reset();
  return true;
}

void Replacement::abandon(DosFiles& files) {
  if (!made_) return;
  files.deleteIfSameFile(temporaryName_, *made_);
  made_.reset();
}

}  // namespace tolvex
