/*
 * Passes file calls on to an inner file system and disturbs the ones a test has chosen. Each call
 * first goes through begin(), which counts it and gathers the faults that meet it. On an error the
 * inner call is skipped, except in close(), and the caller gets the negated errno, or an empty or
 * false answer where the result has no room for one. Calls that change the disk are then logged
 * with their result, failed ones included; openPaths_, kept by open() and close(), supplies the
 * path for those that have only a descriptor.
 */
#include "support/faulty_file_system.h"

#include <fcntl.h>

#include <algorithm>

namespace tolvex::test {

namespace {

// O_RDONLY has none of these bits, so a plain open for reading stays out of the log, while
// O_RDONLY with O_CREAT goes in.
bool opensForChange(int flags) {
  return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

// With number 3, a plain fault meets call 3 alone; with andLater it meets 3, 4 and so on.
bool meets(const Fault& fault, int number) {
  return fault.andLater ? number >= fault.number : number == fault.number;
}

}  // namespace

const char* callKindName(CallKind kind) {
  switch (kind) {
    case CallKind::open:
      return "open";
    case CallKind::close:
      return "close";
    case CallKind::read:
      return "read";
    case CallKind::write:
      return "write";
    case CallKind::seek:
      return "seek";
    case CallKind::sync:
      return "sync";
    case CallKind::inspect:
      return "inspect";
    case CallKind::listDirectory:
      return "listDirectory";
    case CallKind::unlink:
      return "unlink";
    case CallKind::rename:
      return "rename";
    case CallKind::currentDirectory:
      return "currentDirectory";
    case CallKind::lock:
      return "lock";
    case CallKind::truncate:
      return "truncate";
    case CallKind::lockRange:
      return "lockRange";
    case CallKind::realPath:
      return "realPath";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

int FaultyFileSystem::callCount(CallKind kind) const {
  auto it = kindCalls_.find(kind);
  return it == kindCalls_.end() ? 0 : it->second;
}

std::vector<std::string> FaultyFileSystem::diskChangeLines() const {
  std::vector<std::string> lines;
  for (const DiskChange& change : changes_) {
    std::string line = std::string(callKindName(change.kind)) + " " + change.path;
    if (change.kind == CallKind::rename) line += " " + change.targetPath;
    if (change.kind == CallKind::write || change.kind == CallKind::truncate) {
      line += " " + std::to_string(change.bytes);
    }
    // A short write has a result of 0 or more and so is not marked; its line shows the bytes asked
    // for, not those stored.
    if (change.result < 0) line += " failed";
    lines.push_back(std::move(line));
  }
  return lines;
}

// Counts before matching, so the first call has number 1. Both numbers are held in locals: an
// action that makes calls of its own here raises the counters, but not the numbers this call is
// matched by. For a fault on the second write, an open, a write and a write give ofKind 2 at total
// 3, and the fault meets the last of them.
FaultyFileSystem::Outcome FaultyFileSystem::begin(CallKind kind) {
  int total = ++totalCalls_;
  int ofKind = ++kindCalls_[kind];
  Outcome outcome;
  // Copied, so that an action may add or clear faults.
  std::vector<Fault> faults = faults_;
  for (const Fault& fault : faults) {
    if (fault.kind && *fault.kind != kind) continue;
    if (!meets(fault, fault.kind ? ofKind : total)) continue;
    if (fault.action) fault.action();
    // When several faults meet one call, the first error in the order they were added wins, but
    // the last byte limit does. Actions run for each fault that meets the call, even after an
    // error is set.
    if (fault.error != 0 && outcome.error == 0) outcome.error = fault.error;
    if (fault.shortWriteBytes) outcome.byteLimit = fault.shortWriteBytes;
  }
  return outcome;
}

// A descriptor that was not opened through this object, or is already closed, shows as its number,
// such as "fd 7".
std::string FaultyFileSystem::pathOf(int fd) const {
  auto it = openPaths_.find(fd);
  return it == openPaths_.end() ? "fd " + std::to_string(fd) : it->second;
}

int FaultyFileSystem::open(const std::string& path, int flags, mode_t mode) {
  Outcome outcome = begin(CallKind::open);
  int result = outcome.error != 0 ? -outcome.error : inner_.open(path, flags, mode);
  // The system reuses descriptor numbers, so a later open may get the number of a closed file; the
  // assignment then sets the new path.
  if (result >= 0) openPaths_[result] = path;
  if (opensForChange(flags)) log({CallKind::open, path, {}, flags, 0, -1, result});
  return result;
}

int FaultyFileSystem::close(int fd) {
  Outcome outcome = begin(CallKind::close);
  if (outcome.error != 0) {
    // A failed close still releases the descriptor, as on Linux.
    inner_.close(fd);
    openPaths_.erase(fd);
    return -outcome.error;
  }
  openPaths_.erase(fd);
  return inner_.close(fd);
}

ssize_t FaultyFileSystem::read(int fd, void* buffer, std::size_t count) {
  Outcome outcome = begin(CallKind::read);
  if (outcome.error != 0) return -outcome.error;
  return inner_.read(fd, buffer, count);
}

ssize_t FaultyFileSystem::write(int fd, const void* buffer, std::size_t count) {
  Outcome outcome = begin(CallKind::write);
  ssize_t result = -outcome.error;
  if (outcome.error == 0) {
    // With a limit of 100, a write of 1024 bytes hands 100 to the inner file system and returns
    // what that reports, while the log keeps 1024 as the bytes asked for. Without a limit,
    // value_or(count) leaves the count as it is.
    result = inner_.write(fd, buffer, std::min(count, outcome.byteLimit.value_or(count)));
  }
  log({CallKind::write, pathOf(fd), {}, 0, count, -1, result});
  return result;
}

ssize_t FaultyFileSystem::writeAt(int fd, const void* buffer, std::size_t count,
                                  std::int64_t position) {
  Outcome outcome = begin(CallKind::write);
  ssize_t result = -outcome.error;
  if (outcome.error == 0) {
    result =
        inner_.writeAt(fd, buffer, std::min(count, outcome.byteLimit.value_or(count)), position);
  }
  // The position sets this entry apart from a plain write, which is logged with -1.
  log({CallKind::write, pathOf(fd), {}, 0, count, position, result});
  return result;
}

std::int64_t FaultyFileSystem::seek(int fd, std::int64_t offset, int whence) {
  Outcome outcome = begin(CallKind::seek);
  if (outcome.error != 0) return -outcome.error;
  return inner_.seek(fd, offset, whence);
}

int FaultyFileSystem::sync(int fd) {
  Outcome outcome = begin(CallKind::sync);
  int result = outcome.error != 0 ? -outcome.error : inner_.sync(fd);
  // Logged although it alters no contents, so the log shows where a sync falls among the writes
  // and renames.
  log({CallKind::sync, pathOf(fd), {}, 0, 0, -1, result});
  return result;
}

HostEntryInfo FaultyFileSystem::inspect(const std::string& path) {
  Outcome outcome = begin(CallKind::inspect);
  // HostEntryInfo is returned without an errno, so whichever error the fault names, the caller
  // sees the same default entry.
  if (outcome.error != 0) return {};
  return inner_.inspect(path);
}

HostEntryInfo FaultyFileSystem::inspectEntry(const std::string& path) {
  Outcome outcome = begin(CallKind::inspect);
  if (outcome.error != 0) return {};
  return inner_.inspectEntry(path);
}

HostEntryInfo FaultyFileSystem::inspectOpen(int fd) {
  Outcome outcome = begin(CallKind::inspect);
  if (outcome.error != 0) return {};
  return inner_.inspectOpen(fd);
}

int FaultyFileSystem::lock(int fd) {
  Outcome outcome = begin(CallKind::lock);
  return outcome.error != 0 ? -outcome.error : inner_.lock(fd);
}

int FaultyFileSystem::listDirectory(const std::string& path, std::vector<std::string>& names) {
  Outcome outcome = begin(CallKind::listDirectory);
  if (outcome.error != 0) {
    // Names left in the caller's vector from an earlier listing must not pass for the result of a
    // failed one.
    names.clear();
    return -outcome.error;
  }
  return inner_.listDirectory(path, names);
}

int FaultyFileSystem::unlink(const std::string& path) {
  Outcome outcome = begin(CallKind::unlink);
  int result = outcome.error != 0 ? -outcome.error : inner_.unlink(path);
  log({CallKind::unlink, path, {}, 0, 0, -1, result});
  return result;
}

int FaultyFileSystem::rename(const std::string& from, const std::string& to) {
  Outcome outcome = begin(CallKind::rename);
  int result = outcome.error != 0 ? -outcome.error : inner_.rename(from, to);
  log({CallKind::rename, from, to, 0, 0, -1, result});
  return result;
}

std::string FaultyFileSystem::currentDirectory() {
  // Never failed: it has no error result; it is counted like every call.
  begin(CallKind::currentDirectory);
  return inner_.currentDirectory();
}

int FaultyFileSystem::truncate(int fd, std::int64_t length) {
  Outcome outcome = begin(CallKind::truncate);
  int result = outcome.error != 0 ? -outcome.error : inner_.truncate(fd, length);
  log({CallKind::truncate, pathOf(fd), {}, 0, static_cast<std::size_t>(length), -1, result});
  return result;
}

int FaultyFileSystem::lockRange(int fd, std::int64_t start, std::int64_t length, bool lock) {
  Outcome outcome = begin(CallKind::lockRange);
  if (outcome.error != 0) return -outcome.error;
  return inner_.lockRange(fd, start, length, lock);
}

bool FaultyFileSystem::mayRemoveEntry(const std::string& path) {
  // Shares its count with the three inspect calls: after one inspect(), this is inspect call
  // number 2.
  if (begin(CallKind::inspect).error != 0) return false;
  return inner_.mayRemoveEntry(path);
}

std::optional<std::string> FaultyFileSystem::realPath(const std::string& path) {
  // A failed call resolves nothing, as for a path that does not exist.
  if (begin(CallKind::realPath).error != 0) return std::nullopt;
  return inner_.realPath(path);
}

}  // namespace tolvex::test
