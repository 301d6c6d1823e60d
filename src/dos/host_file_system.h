// The host file system as the DOS file services reach it.
//
// Every call the file services make to the host goes through this interface,
// so that tests can substitute an implementation that fails chosen calls and
// records their order. Results follow the POSIX calls: a value below zero is
// the negated errno.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvex {

/// What the DOS view needs to know of a host directory entry or open file.
struct HostEntryInfo {
  bool exists = false;
  bool directory = false;
  bool regular = false;
  /// A symbolic link; only an entry looked at without following links is one.
  bool link = false;
  /// The process may write it (known for entries looked at by path).
  bool writable = false;
  /// Owned by the process's effective user.
  bool ownedByUser = false;
  /// The file's identity: the device and the inode number.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  /// The number of names (hard links) the file has.
  std::uint64_t links = 0;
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
  /// pwrite(2): writes at a file position without moving the descriptor's
  /// own; the byte count, or -errno.
  virtual ssize_t writeAt(int fd, const void* buffer, std::size_t count, std::int64_t position) = 0;
  /// lseek(2): the new position, or -errno.
  virtual std::int64_t seek(int fd, std::int64_t offset, int whence) = 0;
  /// fsync(2) of an open file or directory: 0, or -errno.
  virtual int sync(int fd) = 0;
  /// Facts about a path, links followed (stat(2)); `exists` false when it
  /// cannot be looked at.
  virtual HostEntryInfo inspect(const std::string& path) = 0;
  /// Facts about the entry a path names itself, a link not followed (lstat(2)).
  virtual HostEntryInfo inspectEntry(const std::string& path) = 0;
  /// Facts about an open file (fstat(2)).
  virtual HostEntryInfo inspectOpen(int fd) = 0;
  /// flock(2) exclusive without waiting: 0, or -errno (-EWOULDBLOCK while
  /// another open file holds the lock). Closing the descriptor releases it.
  virtual int lock(int fd) = 0;
  /// The names in a directory ("." and ".." excluded): 0, or -errno.
  virtual int listDirectory(const std::string& path, std::vector<std::string>& names) = 0;
  /// unlink(2) and rename(2): 0, or -errno.
  virtual int unlink(const std::string& path) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  /// The process's current directory, as an absolute host path.
  virtual std::string currentDirectory() = 0;
  /// ftruncate(2) of a file open for writing: 0, or -errno. A host that
  /// cannot cut files refuses with -ENOSYS.
  virtual int truncate(int /*fd*/, std::int64_t /*length*/) { return -ENOSYS; }
  /// Takes (`lock`) or releases a write lock on a byte range of a file open
  /// for writing, without waiting (fcntl(2) F_OFD_SETLK: the lock of the
  /// open file, which closing another descriptor of the file leaves held):
  /// 0, or -errno (-EAGAIN or -EACCES while another open file or process
  /// holds the range). A host without locks refuses with -ENOSYS.
  virtual int lockRange(int /*fd*/, std::int64_t /*start*/, std::int64_t /*length*/,
                        bool /*lock*/) {
    return -ENOSYS;
  }
  /// Whether the process may remove the entry a path names, or rename another
  /// entry over it, as far as its directory's sticky bit goes: in a sticky
  /// directory only the entry's owner, the directory's owner or a privileged
  /// process may. A host without sticky directories allows it.
  virtual bool mayRemoveEntry(const std::string& /*path*/) { return true; }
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
  ssize_t writeAt(int fd, const void* buffer, std::size_t count, std::int64_t position) override;
  std::int64_t seek(int fd, std::int64_t offset, int whence) override;
  int sync(int fd) override;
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
  bool mayRemoveEntry(const std::string& path) override;
  std::optional<std::string> realPath(const std::string& path) override;

 private:
  std::string workingDirectory_;
};

/// The DOS error code for a host errno, by one complete table; `writing`
/// tells a failed write (EIO is "Write fault.") from a read ("Read fault.").
int dosErrorForErrno(int error, bool writing);

}  // namespace tolvex
