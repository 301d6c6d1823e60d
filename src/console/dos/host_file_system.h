// The host file system as the DOS file services reach it.
//
// Every call the file services make to the host goes through this interface,
// so that tests can substitute an implementation that fails chosen calls and
// records their order. Results follow the POSIX calls: a value below zero is
// the negated errno.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvex {

/// What the DOS view needs to know of a host directory entry.
struct HostEntryInfo {
  bool exists = false;
  bool directory = false;
  bool regular = false;
  bool writable = false;  // the process may write it
  /// The file's identity: the device and the inode number.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
};

class HostFileSystem {
 public:
  virtual ~HostFileSystem() = default;

  /// open(2): a file descriptor, or -errno.
  virtual int open(const std::string& path, int flags, mode_t mode) = 0;
  virtual int close(int fd) = 0;
  /// read(2) and write(2): the byte count, or -errno.
  virtual ssize_t read(int fd, void* buffer, std::size_t count) = 0;
  virtual ssize_t write(int fd, const void* buffer, std::size_t count) = 0;
  /// lseek(2): the new position, or -errno.
  virtual std::int64_t seek(int fd, std::int64_t offset, int whence) = 0;
  /// fsync(2) of an open file or directory: 0, or -errno.
  virtual int sync(int fd) = 0;
  /// Facts about a path; `exists` false when it cannot be looked at.
  virtual HostEntryInfo inspect(const std::string& path) = 0;
  /// The names in a directory ("." and ".." excluded): 0, or -errno.
  virtual int listDirectory(const std::string& path, std::vector<std::string>& names) = 0;
  /// unlink(2) and rename(2): 0, or -errno.
  virtual int unlink(const std::string& path) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  /// The process's current directory, as an absolute host path.
  virtual std::string currentDirectory() = 0;
  /// The absolute path with every link, "." and ".." resolved (realpath(3));
  /// nothing when it cannot be resolved, as for a path that does not exist.
  virtual std::optional<std::string> realPath(const std::string& path) = 0;
};

/// The real host file system.
class PosixFileSystem : public HostFileSystem {
 public:
  /// With a working directory, `currentDirectory` reports it instead of the
  /// process's own, so tests need not change the process's directory.
  PosixFileSystem() = default;
  explicit PosixFileSystem(std::string workingDirectory)
      : workingDirectory_(std::move(workingDirectory)) {}

  int open(const std::string& path, int flags, mode_t mode) override;
  int close(int fd) override;
  ssize_t read(int fd, void* buffer, std::size_t count) override;
  ssize_t write(int fd, const void* buffer, std::size_t count) override;
  std::int64_t seek(int fd, std::int64_t offset, int whence) override;
  int sync(int fd) override;
  HostEntryInfo inspect(const std::string& path) override;
  int listDirectory(const std::string& path, std::vector<std::string>& names) override;
  int unlink(const std::string& path) override;
  int rename(const std::string& from, const std::string& to) override;
  std::string currentDirectory() override;
  std::optional<std::string> realPath(const std::string& path) override;

 private:
  std::string workingDirectory_;
};

/// The DOS error code for a host errno, by one complete table; `writing`
/// tells a failed write (EIO is "Write fault.") from a read ("Read fault.").
int dosErrorForErrno(int error, bool writing);

}  // namespace tolvex
