// A host file system held in memory, for the fuzzer and for tests that need
// no real disk: directories and files by absolute path, descriptors with
// their positions.
#pragma once

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/host_file_system.h"

namespace tolvex::test {

class MemoryFileSystem : public HostFileSystem {
 public:
  /// Starts with the root directory and the working directory (created with
  /// its parents).
  explicit MemoryFileSystem(std::string workingDirectory = "/");

  void addDirectory(const std::string& path);
  void addFile(const std::string& path, std::string bytes, bool writable = true);
  /// The bytes of a file, or nothing when there is none.
  const std::string* fileBytes(const std::string& path) const;
  /// Every path that holds a file, in order.
  std::vector<std::string> files() const;

  int open(const std::string& path, int flags, mode_t mode) override;
  int close(int fd) override;
  ssize_t read(int fd, void* buffer, std::size_t count) override;
  ssize_t write(int fd, const void* buffer, std::size_t count) override;
  ssize_t writeAt(int fd, const void* buffer, std::size_t count, std::int64_t position) override;
  std::int64_t seek(int fd, std::int64_t offset, int whence) override;
  int sync(int fd) override;
  /// There are no links here: an entry looked at either way is the same.
  HostEntryInfo inspect(const std::string& path) override;
  HostEntryInfo inspectEntry(const std::string& path) override { return inspect(path); }
  HostEntryInfo inspectOpen(int fd) override;
  /// One process, so a lock is always had.
  int lock(int fd) override { return descriptor(fd) != nullptr ? 0 : -EBADF; }
  int listDirectory(const std::string& path, std::vector<std::string>& names) override;
  int unlink(const std::string& path) override;
  int rename(const std::string& from, const std::string& to) override;
  std::string currentDirectory() override { return workingDirectory_; }
  int truncate(int fd, std::int64_t length) override;
  /// Locks always succeed: the one process that uses these files holds them.
  int lockRange(int fd, std::int64_t start, std::int64_t length, bool lock) override;
  /// The path itself when it exists: the memory holds no links.
  std::optional<std::string> realPath(const std::string& path) override;

 private:
  struct Node {
    bool directory = false;
    bool writable = true;
    std::shared_ptr<std::string> bytes;
    /// Every node has a number of its own, as a file system's inode.
    std::uint64_t inode = 0;
  };
  struct Descriptor {
    std::shared_ptr<std::string> bytes;
    std::int64_t position = 0;
    bool readable = false;
    bool writable = false;
    bool append = false;
    /// The inode of the node it was opened on.
    std::uint64_t inode = 0;
  };
  static std::string parentOf(const std::string& path);
  static HostEntryInfo infoOf(const Node& node);
  Descriptor* descriptor(int fd);

  std::string workingDirectory_;
  std::map<std::string, Node> nodes_;
  std::map<int, Descriptor> descriptors_;
  int nextDescriptor_ = 3;
  std::uint64_t nextInode_ = 1;
};

}  // namespace tolvex::test
