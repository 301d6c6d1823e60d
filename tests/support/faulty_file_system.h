// A host file system for fault tests: forwards every call to an inner one
// (normally a PosixFileSystem), counts the calls, fails or shortens chosen
// ones, runs a callback at a chosen call, and logs in order every call that
// changes the disk.
//
// Calls are numbered from 1, either among all calls or among the calls of one
// kind ("the third write"). A fault applies to one call, or to that call and
// every later one of its count (a disk that stays full).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dos/host_file_system.h"

namespace tolvex::test {

enum class CallKind {
  open,
  close,
  read,
  write,
  seek,
  sync,
  inspect,
  listDirectory,
  unlink,
  rename,
  currentDirectory,
  lock,
  truncate,
  lockRange,
  realPath,
};

/// The name of a call kind, for messages ("write").
const char* callKindName(CallKind kind);

/// What happens at a chosen call.
struct Fault {
  /// Counted among the calls of this kind; among all calls when empty.
  std::optional<CallKind> kind;
  /// The call's number in that count, from 1.
  int number = 1;
  /// Applies to every later call of the count as well.
  bool andLater = false;
  /// Fails the call with this errno without forwarding it (0: forward it).
  int error = 0;
  /// For a write: stores at most this many bytes (a short write).
  std::optional<std::size_t> shortWriteBytes;
  /// Runs before the call is forwarded or failed.
  std::function<void()> action;
};

/// One call that changes the disk, in the order the calls were made.
struct DiskChange {
  CallKind kind;
  std::string path;            // the host path (of the descriptor for write and sync)
  std::string targetPath;      // rename: the new path
  int flags = 0;               // open: the open flags
  std::size_t bytes = 0;       // write: the bytes asked for; truncate: the length
  std::int64_t position = -1;  // a positioned write: where it writes
  std::int64_t result = 0;     // the call's result (below 0: -errno)
  int call = 0;                // its number among all calls
};

class FaultyFileSystem : public HostFileSystem {
 public:
  explicit FaultyFileSystem(HostFileSystem& inner) : inner_(inner) {}

  void addFault(Fault fault) { faults_.push_back(std::move(fault)); }
  /// Fails call number k of all calls, or of one kind, with an errno.
  void failCall(int k, int error) { addFault({std::nullopt, k, false, error, {}, {}}); }
  void failCall(CallKind kind, int k, int error) { addFault({kind, k, false, error, {}, {}}); }
  /// Makes write number k store only `bytes` bytes.
  void shortWrite(int k, std::size_t bytes) { addFault({CallKind::write, k, false, 0, bytes, {}}); }
  /// Runs an action at call number k of all calls, or of one kind.
  void atCall(int k, std::function<void()> action) {
    addFault({std::nullopt, k, false, 0, {}, std::move(action)});
  }
  void atCall(CallKind kind, int k, std::function<void()> action) {
    addFault({kind, k, false, 0, {}, std::move(action)});
  }
  void clearFaults() { faults_.clear(); }

  /// The number of calls made so far, in all or of one kind.
  int callCount() const { return totalCalls_; }
  int callCount(CallKind kind) const;
  /// The calls that changed (or tried to change) the disk, in order.
  const std::vector<DiskChange>& diskChanges() const { return changes_; }
  /// The disk changes as text lines, e.g. "write /tmp/x/RIDARUZU.$$$ 1024".
  std::vector<std::string> diskChangeLines() const;

  int open(const std::string& path, int flags, mode_t mode) override;
  int close(int fd) override;
  ssize_t read(int fd, void* buffer, std::size_t count) override;
  ssize_t write(int fd, const void* buffer, std::size_t count) override;
  /// Counted, failed and shortened as a write.
  ssize_t writeAt(int fd, const void* buffer, std::size_t count, std::int64_t position) override;
  std::int64_t seek(int fd, std::int64_t offset, int whence) override;
  int sync(int fd) override;
  /// The three kinds of looking at a file are counted and failed as inspect.
  HostEntryInfo inspect(const std::string& path) override;
  HostEntryInfo inspectEntry(const std::string& path) override;
  HostEntryInfo inspectOpen(int fd) override;
  int lock(int fd) override;
  int listDirectory(const std::string& path, std::vector<std::string>& names) override;
  int unlink(const std::string& path) override;
  int rename(const std::string& from, const std::string& to) override;
  std::string currentDirectory() override;
  int truncate(int fd, std::int64_t length) override;
  int lockRange(int fd, std::int64_t start, std::int64_t length, bool lock) override;
  /// Counted and failed (as not allowed) as inspect.
  bool mayRemoveEntry(const std::string& path) override;
  std::optional<std::string> realPath(const std::string& path) override;

 private:
  /// Counts the call and applies the faults that meet it: the errno to fail
  /// it with (0 for none) and, for writes, a byte limit.
  struct Outcome {
    int error = 0;
    std::optional<std::size_t> byteLimit;
  };
  Outcome begin(CallKind kind);
  std::string pathOf(int fd) const;
  void log(DiskChange change) {
    change.call = totalCalls_;
    changes_.push_back(std::move(change));
  }

  HostFileSystem& inner_;
  std::vector<Fault> faults_;
  int totalCalls_ = 0;
  std::map<CallKind, int> kindCalls_;
  std::map<int, std::string> openPaths_;
  std::vector<DiskChange> changes_;
};

}  // namespace tolvex::test
