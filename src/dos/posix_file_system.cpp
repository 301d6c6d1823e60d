// The host file system through the POSIX calls, and the one table that turns
// a host errno into the DOS error code the program reports.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "dos/host_file_system.h"
#include "text/failure.h"

namespace tolvex {

namespace {

// Repeats a call that a signal interrupted; the result, or -errno.
template <typename Call>
auto retryInterrupted(Call call) -> decltype(call()) {
  // Only a result below zero makes errno meaningful. Every errno but EINTR ends the loop, EAGAIN
  // included, so a call that must not wait returns at once instead of spinning here.
  for (;;) {
    auto result = call();
    if (result >= 0) return result;
    if (errno != EINTR) return -errno;
  }
}

// Leaves `writable` false, because the mode bits alone do not settle it; the look-ups by path ask
// faccessat afterwards.
HostEntryInfo infoOf(const struct stat& status) {
  HostEntryInfo info;
  info.exists = true;
  info.directory = S_ISDIR(status.st_mode);
  info.regular = S_ISREG(status.st_mode);
  info.link = S_ISLNK(status.st_mode);
  info.ownedByUser = status.st_uid == ::geteuid();
  info.device = static_cast<std::uint64_t>(status.st_dev);
  info.inode = static_cast<std::uint64_t>(status.st_ino);
  info.links = static_cast<std::uint64_t>(status.st_nlink);
  info.size = static_cast<std::int64_t>(status.st_size);
  return info;
}

}  // namespace

int PosixFileSystem::open(const std::string& path, int flags, mode_t mode) {
  // O_CLOEXEC keeps the descriptor from passing to a program started through exec.
  return retryInterrupted([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
}

int PosixFileSystem::close(int fd) {
  // Linux releases the descriptor even when close reports EINTR: never retry.
  return ::close(fd) == 0 ? 0 : -errno;
}

ssize_t PosixFileSystem::read(int fd, void* buffer, std::size_t count) {
  return retryInterrupted([&] { return ::read(fd, buffer, count); });
}

ssize_t PosixFileSystem::write(int fd, const void* buffer, std::size_t count) {
  // One call may write fewer bytes than asked, and the rest is not tried again here, so the caller
  // has to compare the count.
  return retryInterrupted([&] { return ::write(fd, buffer, count); });
}

ssize_t PosixFileSystem::writeAt(int fd, const void* buffer, std::size_t count,
                                 std::int64_t position) {
  return retryInterrupted(
      [&] { return ::pwrite(fd, buffer, count, static_cast<off_t>(position)); });
}

std::int64_t PosixFileSystem::seek(int fd, std::int64_t offset, int whence) {
  // A position past the end is accepted and does not lengthen the file by itself; a later write
  // there does.
  off_t position = ::lseek(fd, static_cast<off_t>(offset), whence);
  return position < 0 ? -errno : static_cast<std::int64_t>(position);
}

int PosixFileSystem::sync(int fd) {
  return retryInterrupted([&] { return ::fsync(fd); });
}

HostEntryInfo PosixFileSystem::inspect(const std::string& path) {
  struct stat status {};
  // Every failure gives the same empty answer, so a missing path, a link whose target is gone and
  // a directory that may not be searched look alike to the caller.
  if (::stat(path.c_str(), &status) != 0) return {};
  HostEntryInfo info = infoOf(status);
  // Effective ids decide, as they do when the file is opened.
  info.writable = ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
  return info;
}

HostEntryInfo PosixFileSystem::inspectEntry(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return {};
  HostEntryInfo info = infoOf(status);
  // faccessat follows links and would answer for the target, so a link itself is reported as not
  // writable.
  info.writable = !info.link && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
  return info;
}

// `writable` stays false here even for a descriptor opened for writing.
HostEntryInfo PosixFileSystem::inspectOpen(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return {};
  return infoOf(status);
}

int PosixFileSystem::lock(int fd) {
  // On Linux EWOULDBLOCK is EAGAIN, so a lock held elsewhere becomes kLockViolation in
  // `dosErrorForErrno`.
  return retryInterrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); });
}

int PosixFileSystem::listDirectory(const std::string& path, std::vector<std::string>& names) {
  // Cleared before the open, so a refused directory leaves no names of an earlier call. A failure
  // midway leaves the names read so far.
  names.clear();
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return -errno;
  // readdir returns null both at the end and on an error, and only errno tells them apart; it has
  // to be zero before each call.
  errno = 0;
  while (dirent* entry = ::readdir(directory)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
    errno = 0;
  }
  // Kept before closedir, which may change errno.
  int error = errno;
  ::closedir(directory);
  return error == 0 ? 0 : -error;
}

int PosixFileSystem::unlink(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : -errno;
}

int PosixFileSystem::rename(const std::string& from, const std::string& to) {
  // An existing target is replaced in one step. Across file systems the host refuses with EXDEV,
  // which the table turns into kNotSameDevice.
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : -errno;
}

std::string PosixFileSystem::currentDirectory() {
  if (!workingDirectory_.empty()) return workingDirectory_;
  // With a null buffer the C library allocates one as long as the path needs, which has to be
  // freed here.
  char* path = ::getcwd(nullptr, 0);
  // The result has no room for an error, so a current directory that cannot be told, such as a
  // removed one, is reported as the root.
  if (path == nullptr) return "/";
  std::string result = path;
  ::free(path);
  return result;
}

int PosixFileSystem::truncate(int fd, std::int64_t length) {
  // A length beyond the present end extends the file with zero bytes.
  return retryInterrupted([&] { return ::ftruncate(fd, static_cast<off_t>(length)); });
}

// The lock belongs to the open file description, not to the process: closing
// another descriptor of the same file (a reader that looks at the base while
// it is locked) leaves it held, where a process's fcntl lock would go with
// it. It still meets the fcntl and lockf locks of other programs.
int PosixFileSystem::lockRange(int fd, std::int64_t start, std::int64_t length, bool lock) {
  // The zeroed fields matter: F_OFD_SETLK refuses a request whose l_pid is not 0.
  struct flock range {};
  range.l_type = lock ? F_WRLCK : F_UNLCK;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(start);
  // Start 100 with length 10 covers bytes 100 to 109; length 0 reaches to the end of the file,
  // however far it grows.
  range.l_len = static_cast<off_t>(length);
  return retryInterrupted([&] { return ::fcntl(fd, F_OFD_SETLK, &range); });
}

bool PosixFileSystem::mayRemoveEntry(const std::string& path) {
  struct stat entry {};
  // The owner of a link counts, not that of its target, hence lstat. An entry that cannot be
  // looked at is allowed, which leaves the error to the call that removes it.
  if (::lstat(path.c_str(), &entry) != 0) return true;
  const std::size_t slash = path.rfind('/');
  // "base/a.dat" gives "base", "/a.dat" gives "/" and "a.dat" gives ".".
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : path.substr(0, slash);
  struct stat holder {};
  if (::stat(directory.c_str(), &holder) != 0 || (holder.st_mode & S_ISVTX) == 0) return true;
  // Root stands for the privilege (CAP_FOWNER) that the sticky bit yields to.
  const uid_t user = ::geteuid();
  return user == 0 || entry.st_uid == user || holder.st_uid == user;
}

std::optional<std::string> PosixFileSystem::realPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result = resolved;
  ::free(resolved);
  return result;
}

// Takes the positive errno, so a result of a `HostFileSystem` call has to be negated first. Zero
// has no case of its own and ends as kGeneralFailure.
int dosErrorForErrno(int error, bool writing) {
  switch (error) {
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EILSEQ:
      return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::kTooManyFilesOpen;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EMLINK:
      return dos_error::kAccessDenied;
    case EBADF:
      return dos_error::kInvalidHandle;
    case ENOMEM:
      return dos_error::kInsufficientMemory;
    case EFAULT:
      return dos_error::kMemoryBlockAddressInvalid;
    case EINVAL:
    case ENOTSUP:
    case ENOSYS:
    case ENOTTY:
      return dos_error::kInvalidFunction;
    case ENODEV:
      return dos_error::kInvalidDrive;
    case EXDEV:
      return dos_error::kNotSameDevice;
    case EROFS:
      return dos_error::kWriteProtected;
    case ENXIO:
    case ENOMEDIUM:
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case ENETDOWN:
    case ENOTCONN:
      return dos_error::kDriveNotReady;
    case EOVERFLOW:
      return dos_error::kInvalidLength;
    case ESPIPE:
      return dos_error::kSeekError;
    case EMEDIUMTYPE:
      return dos_error::kNotMsdosDisk;
    case EIO:
      // The one case that depends on `writing`; the errors of the next group are write faults
      // whatever the caller passes.
      return writing ? dos_error::kWriteFault : dos_error::kReadFault;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EPIPE:
      return dos_error::kWriteFault;
    case EBUSY:
    case ETXTBSY:
      return dos_error::kSharingViolation;
    case ENOLCK:
    case EDEADLK:
    case EAGAIN:
      return dos_error::kLockViolation;
    default:
      return dos_error::kGeneralFailure;
  }
}

}  // namespace tolvex
