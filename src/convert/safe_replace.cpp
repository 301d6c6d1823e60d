#include "convert/safe_replace.h"

#include <array>
#include <cstdint>

#include "console/dos/dos_files.h"

namespace tolvex {

namespace {

constexpr unsigned kCopyChunk = 8192;

// Copies the rest of `source` to `target`; false on a refused or short write.
bool copyContents(DosFiles& files, FileHandle source, FileHandle target, std::int64_t length) {
  std::array<unsigned char, kCopyChunk> chunk;
  std::int64_t copied = 0;
  while (copied < length) {
    const unsigned got = files.fileRead(source, chunk.data(), chunk.size());
    if (got == 0) return false;
    if (files.fileWrite(target, chunk.data(), got) != got) return false;
    copied += got;
  }
  return copied == length;
}

}  // namespace

bool copyFileFlushed(DosFiles& files, const ShortString& from, const ShortString& to) {
  FileHandle source = 0;
  if (!files.fileOpen(from, readOnly, source)) return false;
  FileHandle target = 0;
  if (!files.fileOpen(to, create, target)) {
    files.fileClose(source);
    return false;
  }
  const std::int64_t length = files.fileLength(source);
  const bool copied =
      length >= 0 && copyContents(files, source, target, length) && files.fileFlush(target);
  files.fileClose(target);
  files.fileClose(source);
  if (!copied) removeIfPresent(files, to);
  return copied;
}

bool flushFileByName(DosFiles& files, const ShortString& name) {
  FileHandle handle = 0;
  if (!files.fileOpen(name, readOnly, handle)) return false;
  const bool flushed = files.fileFlush(handle);
  files.fileClose(handle);
  return flushed;
}

bool mayReplace(DosFiles& files, const ShortString& name) {
  FileHandle handle = 0;
  if (!files.fileOpen(name, writeOnly, handle)) return false;
  files.fileClose(handle);
  return true;
}

void removeIfPresent(DosFiles& files, const ShortString& name) {
  if (files.fileExists(name)) files.deleteFile(name);
}

}  // namespace tolvex
