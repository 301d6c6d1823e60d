// The DOS file services on the host file system.
//
// A DOS path is resolved component by component: "." and ".." move within
// the drive (never above its root), every other component is looked up in
// the folded listing of the host directory reached so far. A missing last
// component keeps the name as written, upper case, so that a create gives the
// file its DOS name on the host. Handles 0 to 4 belong to DOS's standard
// devices; files get handles from 5 up, the lowest free one first, as DOS
// hands them out.
#include "dos/dos_files.h"

#include <fcntl.h>

#include <cerrno>
#include <map>
#include <optional>
#include <random>

#include "dos/dos_name.h"
#include "dos/drive_map.h"
#include "dos/environment.h"
#include "dos/folded_directory_cache.h"
#include "dos/host_file_system.h"
#include "dos/read_ahead.h"
#include "dos/regular_file.h"
#include "text/code_page.h"
#include "text/failure.h"

namespace tolvex {

namespace {

constexpr FileHandle kFirstFileHandle = 5;
constexpr FileHandle kLastFileHandle = 0xFFFF;
constexpr mode_t kNewFileMode = 0666;  // a normal file; the umask decides the rest
constexpr int kUniqueNameAttempts = 100;
constexpr std::size_t kUniqueNameLength = 8;
constexpr std::string_view kUniqueNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// A component of the current directory without a code page 437 form shows as
// this character, which no DOS name holds, so a path built from it fails.
constexpr char kUnconvertible = '?';
constexpr unsigned kHiddenOrSystemOrDirectory =
    attribute::kHidden | attribute::kSystem | attribute::kDirectory;

bool isCreateMode(int mode) {
  return mode == FileOpenMode::create || mode == FileOpenMode::createThenRead ||
         mode == FileOpenMode::createThenWrite;
}

bool hasWildcard(std::string_view name) {
  return name.find_first_of("*?") != name.npos;
}

std::string joinDos(const std::vector<std::string>& components) {
  std::string text;
  for (const std::string& component : components) text += "\\" + component;
  return text;
}

}  // namespace

/// Where a DOS path leads on the host.
struct Resolved {
  std::string directory;   // the host directory that holds the named entry
  std::string hostName;    // its host name; "" when the path names `directory` itself
  std::string dosName;     // the last DOS component as written
  bool exists = false;     // an entry of that name is listed
  bool driveRoot = false;  // the path names the root directory of its drive

  bool namesDirectory() const { return hostName.empty(); }
  std::string hostPath() const {
    if (namesDirectory()) return directory.empty() ? "/" : directory;
    return joinHostPath(directory, hostName);
  }
};

struct DosFiles::Impl {
  Impl(HostFileSystem& hostFiles, const Environment& processEnvironment,
       const HostEncoding& hostEncoding, Failures& serviceFailures)
      : host(hostFiles),
        environment(processEnvironment),
        encoding(hostEncoding),
        failures(serviceFailures),
        cache(hostFiles, hostEncoding) {}

  const DriveMap& drives() {
    if (!driveMap) driveMap.emplace(environment, host);
    return *driveMap;
  }

  /// The host path components to start a path from on its drive.
  std::vector<std::string> startComponents(const DosPath& path) {
    if (path.absolute || path.drive != drives().currentDrive()) return {};
    return drives().currentComponents();
  }

  // Resolves a DOS path; `asDirectory` makes every component a directory.
  // Without a result, `error` holds the DOS error code; with one, `error` is
  // left as it was.
  // A name to delete resolves like any other, but never to a directory:
  // that is refused as 5 "Access denied.".
  std::optional<Resolved> resolveFileToDelete(std::string_view name, int& error) {
    std::optional<Resolved> resolved = resolve(name, false, error);
    if (resolved && resolved->namesDirectory()) {
      error = dos_error::kAccessDenied;
      return std::nullopt;
    }
    return resolved;
  }

  std::optional<Resolved> resolve(std::string_view name, bool asDirectory, int& error) {
    DosPath path = parseDosPath(name);
    if (path.drive == 0) path.drive = drives().currentDrive();
    const std::string& root = drives().hostRoot(path.drive);
    std::vector<std::string> components = startComponents(path);
    bool lastIsDirectory = asDirectory || path.trailingSeparator;

    Resolved resolved;
    for (std::size_t i = 0; i < path.components.size(); ++i) {
      const std::string& component = path.components[i];
      bool last = i + 1 == path.components.size();
      if (component == ".") continue;
      if (component == "..") {
        if (!components.empty()) components.pop_back();
        continue;
      }
      std::string directory = root + joinHostComponents(components);
      int listError = 0;
      const FoldedEntry* entry = cache.find(directory, component, listError);
      FoldedEntry unlisted;
      if (listError == -EACCES && unlistedEntry(directory, component, unlisted)) {
        entry = &unlisted;
        listError = 0;
      }
      if (listError < 0) {
        error = listingError(-listError);
        return std::nullopt;
      }
      if (last && !lastIsDirectory) {
        resolved.directory = directory;
        resolved.dosName = component;
        resolved.exists = entry != nullptr;
        resolved.hostName = entry != nullptr ? entry->hostName : newHostName(component);
        return resolved;
      }
      if (entry == nullptr) {
        error = dos_error::kPathNotFound;
        return std::nullopt;
      }
      components.push_back(entry->hostName);
    }
    resolved.directory = root + joinHostComponents(components);
    resolved.exists = true;
    resolved.driveRoot = components.empty();
    // Only a directory can be listed; its listing is kept for the run, so a
    // directory named again and again (the JAM base directory for every
    // area) is not looked at on the host again.
    int listError = 0;
    if (cache.listing(resolved.hostPath(), listError) == nullptr) {
      error = dos_error::kPathNotFound;
      return std::nullopt;
    }
    return resolved;
  }

  // A directory the process may pass through but not list (mode 711): the
  // name is looked up on the host as written, in upper and in lower case.
  bool unlistedEntry(const std::string& directory, const std::string& dosName, FoldedEntry& entry) {
    std::string lower = dosName;
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const std::string& candidate : {dosName, foldDosText(dosName), lower}) {
      const std::string hostName = encoding.toHost(candidate);
      if (host.inspect(joinHostPath(directory, hostName)).exists) {
        entry = FoldedEntry{hostName, candidate};
        return true;
      }
    }
    return false;
  }

  static std::string joinHostComponents(const std::vector<std::string>& components) {
    std::string path;
    for (const std::string& component : components) path = joinHostPath(path, component);
    return path;
  }

  static int listingError(int errnoValue) {
    // A directory on the way that is missing or no directory: the path is not found.
    if (errnoValue == ENOENT || errnoValue == ENOTDIR) return dos_error::kPathNotFound;
    return dosErrorForErrno(errnoValue, false);
  }

  std::string newHostName(const std::string& dosName) const {
    return encoding.toHost(foldDosText(dosName));
  }

  FileHandle freeHandle() const {
    FileHandle handle = kFirstFileHandle;
    for (const auto& [used, fd] : descriptors) {
      if (used != handle) break;
      if (handle == kLastFileHandle) return 0;
      ++handle;
    }
    return handle;
  }

  ReadAhead* readAheadOf(FileHandle handle) {
    auto it = readAheads.find(handle);
    return it == readAheads.end() ? nullptr : &it->second;
  }

  int descriptorOf(FileHandle handle) const {
    auto it = descriptors.find(handle);
    return it == descriptors.end() ? -1 : it->second;
  }

  /// The DOS attributes of a listed entry; nothing when it is gone meanwhile.
  std::optional<unsigned> attributesOf(const std::string& directory, const std::string& hostName) {
    HostEntryInfo info = host.inspect(joinHostPath(directory, hostName));
    if (!info.exists) return std::nullopt;
    unsigned attributes = 0;
    if (info.directory) attributes |= attribute::kDirectory;
    if (!info.writable) attributes |= attribute::kReadOnly;
    if (hostName.front() == '.') attributes |= attribute::kHidden;
    return attributes;
  }

  std::string randomName() {
    std::uniform_int_distribution<std::size_t> pick(0, kUniqueNameCharacters.size() - 1);
    std::string name;
    for (std::size_t i = 0; i < kUniqueNameLength; ++i) name += kUniqueNameCharacters[pick(random)];
    return name;
  }

  HostFileSystem& host;
  const Environment& environment;
  const HostEncoding& encoding;
  Failures& failures;
  FoldedDirectoryCache cache;
  // The device and inode of each host directory whose identity was asked
  // for, as "device:inode" (empty when it is no directory), kept with the
  // listings: many JAM bases lie in one directory.
  std::map<std::string, std::string> directoryIdentities;
  std::optional<DriveMap> driveMap;
  std::map<FileHandle, int> descriptors;
  // The identity of every open file, taken as it was opened.
  std::map<FileHandle, FileIdentity> identities;
  // Files opened only for reading are read through a buffer of their own.
  std::map<FileHandle, ReadAhead> readAheads;
  std::mt19937 random{std::random_device{}()};
};

DosFiles::DosFiles(HostFileSystem& host, const Environment& environment,
                   const HostEncoding& encoding, Failures& failures)
    : impl_(std::make_unique<Impl>(host, environment, encoding, failures)) {}

DosFiles::~DosFiles() {
  for (const auto& [handle, fd] : impl_->descriptors) impl_->host.close(fd);
}

bool DosFiles::fileOpen(const ShortString& name, int mode, FileHandle& handle) {
  return openFile(name, mode, false, handle);
}

bool DosFiles::fileCreateNew(const ShortString& name, FileHandle& handle) {
  return openFile(name, FileOpenMode::create, true, handle);
}

bool DosFiles::openFile(const ShortString& name, int mode, bool exclusive, FileHandle& handle) {
  lastError_ = 0;
  if (mode < FileOpenMode::readOnly || mode > FileOpenMode::createThenWrite) {
    lastError_ = dos_error::kInvalidAccessCode;
    return false;
  }
  std::optional<Resolved> resolved = impl_->resolve(name.view(), false, lastError_);
  if (!resolved) return false;
  bool creating = isCreateMode(mode);
  // Only a regular file is opened: a FIFO would block the open and a device
  // is no file. A file is created or emptied under its own name, never
  // through a link.
  if (resolved->namesDirectory() ||
      (resolved->exists && !(creating ? impl_->host.inspectEntry(resolved->hostPath())
                                      : impl_->host.inspect(resolved->hostPath()))
                                .regular)) {
    lastError_ = dos_error::kAccessDenied;
    return false;
  }
  if (creating && !isValidDosFileName(resolved->dosName)) {
    lastError_ = dos_error::kPathNotFound;
    return false;
  }
  if (exclusive && resolved->exists) {
    lastError_ = dos_error::kAccessDenied;
    return false;
  }
  FileHandle granted = impl_->freeHandle();
  if (granted == 0) {
    lastError_ = dos_error::kTooManyFilesOpen;
    return false;
  }

  std::string path = resolved->hostPath();
  int flags = O_RDONLY;
  switch (mode) {
    case FileOpenMode::create:
      flags = O_RDWR | O_CREAT | O_TRUNC;
      break;
    case FileOpenMode::createThenRead:
    case FileOpenMode::createThenWrite:
      flags = O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case FileOpenMode::writeOnly:
      flags = O_WRONLY;
      break;
    case FileOpenMode::readWrite:
      flags = O_RDWR;
      break;
    default:
      break;
  }
  // An exclusive create also refuses a host entry that appeared meanwhile.
  if (exclusive) flags = O_RDWR | O_CREAT | O_EXCL;
  // An entry that appeared or changed since it was looked at is seen for
  // what it is: no open waits, and what opened must be a regular file.
  if (creating) flags |= O_NOFOLLOW;
  RegularFileOpen opened = openRegularFile(impl_->host, path, flags, kNewFileMode);
  if (!opened.opened()) {
    refuseOpen(opened, creating);
    // A file made exclusively is this call's own: it does not stay behind.
    if (exclusive && opened.notRegular && impl_->host.unlink(path) == 0) {
      impl_->cache.removed(resolved->directory, resolved->hostName);
    }
    return false;
  }
  if (creating) impl_->cache.added(resolved->directory, resolved->hostName);
  if (mode == FileOpenMode::createThenRead || mode == FileOpenMode::createThenWrite) {
    impl_->host.close(opened.fd);
    opened =
        openRegularFile(impl_->host, path,
                        (mode == FileOpenMode::createThenRead ? O_RDONLY : O_WRONLY) | O_NOFOLLOW);
    if (!opened.opened()) {
      refuseOpen(opened, false);
      return false;
    }
  }
  const int fd = opened.fd;
  const FileIdentity identity{opened.info.device, opened.info.inode};
  impl_->descriptors[granted] = fd;
  impl_->identities[granted] = identity;
  if (mode == FileOpenMode::readOnly)
    impl_->readAheads.emplace(granted, ReadAhead(impl_->host, fd));
  handle = granted;
  return true;
}

bool DosFiles::hostCallSucceeded(int result) {
  if (result >= 0) return true;
  lastError_ = dosErrorForErrno(-result, true);
  return false;
}

void DosFiles::refuseOpen(const RegularFileOpen& opened, bool writing) {
  lastError_ =
      opened.notRegular ? dos_error::kAccessDenied : dosErrorForErrno(-opened.error, writing);
}

void DosFiles::fileClose(FileHandle handle) {
  fileCloseChecked(handle);
}

int DosFiles::descriptorFor(FileHandle handle) {
  lastError_ = 0;
  const int fd = impl_->descriptorOf(handle);
  if (fd < 0) lastError_ = dos_error::kInvalidHandle;
  return fd;
}

bool DosFiles::fileCloseChecked(FileHandle handle) {
  const int fd = descriptorFor(handle);
  if (fd < 0) return false;
  impl_->descriptors.erase(handle);
  impl_->identities.erase(handle);
  impl_->readAheads.erase(handle);
  return hostCallSucceeded(impl_->host.close(fd));
}

unsigned DosFiles::fileRead(FileHandle handle, void* buffer, unsigned n) {
  const int fd = descriptorFor(handle);
  if (fd < 0) return 0;
  if (n == 0) return 0;
  ReadAhead* ahead = impl_->readAheadOf(handle);
  const long count = ahead != nullptr ? ahead->read(buffer, n) : impl_->host.read(fd, buffer, n);
  if (count < 0) {
    lastError_ = dosErrorForErrno(static_cast<int>(-count), false);
    return 0;
  }
  return static_cast<unsigned>(count);
}

unsigned DosFiles::fileWrite(FileHandle handle, const void* buffer, unsigned n) {
  const int fd = descriptorFor(handle);
  if (fd < 0) return 0;
  if (n == 0) return 0;
  ssize_t count = impl_->host.write(fd, buffer, n);
  if (count < 0) {
    lastError_ = dosErrorForErrno(static_cast<int>(-count), true);
    return 0;
  }
  // Fewer bytes than asked: the disk is full, as DOS reports it.
  if (static_cast<unsigned>(count) < n) lastError_ = dos_error::kWriteFault;
  return static_cast<unsigned>(count);
}

unsigned DosFiles::fileWriteAt(FileHandle handle, std::uint32_t position, const void* buffer,
                               unsigned n) {
  const int fd = descriptorFor(handle);
  if (fd < 0) return 0;
  if (n == 0) return 0;
  ssize_t count = impl_->host.writeAt(fd, buffer, n, position);
  if (count < 0) {
    lastError_ = dosErrorForErrno(static_cast<int>(-count), true);
    return 0;
  }
  if (static_cast<unsigned>(count) < n) lastError_ = dos_error::kWriteFault;
  return static_cast<unsigned>(count);
}

std::int32_t DosFiles::fileSeek(FileHandle handle, std::int32_t offset, int origin) {
  const int fd = descriptorFor(handle);
  if (fd < 0) return 0;
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < SeekOrigin::fromStart || origin > SeekOrigin::fromEnd) {
    lastError_ = dos_error::kInvalidFunction;
  } else {
    ReadAhead* ahead = impl_->readAheadOf(handle);
    std::int64_t position = ahead != nullptr ? ahead->seek(offset, kWhence[origin])
                                             : impl_->host.seek(fd, offset, kWhence[origin]);
    if (position >= 0) return static_cast<std::int32_t>(position);
    lastError_ = dos_error::kSeekError;
  }
  if (ReadAhead* ahead = impl_->readAheadOf(handle)) {
    return static_cast<std::int32_t>(ahead->position());
  }
  std::int64_t unchanged = impl_->host.seek(fd, 0, SEEK_CUR);
  return static_cast<std::int32_t>(unchanged < 0 ? 0 : unchanged);
}

std::int64_t DosFiles::fileLength(FileHandle handle) {
  const int fd = descriptorFor(handle);
  if (fd < 0) return -1;
  if (ReadAhead* ahead = impl_->readAheadOf(handle)) {
    const std::int64_t length = ahead->length();
    if (length < 0) lastError_ = dos_error::kSeekError;
    return length < 0 ? -1 : length;
  }
  std::int64_t position = impl_->host.seek(fd, 0, SEEK_CUR);
  std::int64_t length = impl_->host.seek(fd, 0, SEEK_END);
  if (position >= 0) impl_->host.seek(fd, position, SEEK_SET);
  if (position < 0 || length < 0) {
    lastError_ = dos_error::kSeekError;
    return -1;
  }
  return length;
}

bool DosFiles::fileAtEnd(FileHandle handle) {
  // A handle that reads nothing is at its end, so that a reading loop ends.
  const int fd = descriptorFor(handle);
  if (fd < 0) return true;
  ReadAhead* ahead = impl_->readAheadOf(handle);
  std::int64_t position = ahead != nullptr ? ahead->position() : impl_->host.seek(fd, 0, SEEK_CUR);
  std::int64_t length = fileLength(handle);
  return position >= 0 && position == length;
}

bool DosFiles::fileFlush(FileHandle handle) {
  const int fd = descriptorFor(handle);
  if (fd < 0) return false;
  return hostCallSucceeded(impl_->host.sync(fd));
}

namespace {

// The DOS error of a refused lock: another's lock is a lock violation; a
// file system that keeps no locks (NFS without its lock service) answers
// what DOS answers without SHARE.
int lockRefusal(int negatedErrno) {
  switch (-negatedErrno) {
    case EWOULDBLOCK:
    case EACCES:
      return dos_error::kLockViolation;
    case ENOLCK:
    case EOPNOTSUPP:
    case ENOSYS:
      return dos_error::kInvalidFunction;
    default:
      return dosErrorForErrno(-negatedErrno, false);
  }
}

}  // namespace

bool DosFiles::fileLock(FileHandle handle) {
  const int fd = descriptorFor(handle);
  if (fd < 0) return false;
  const int result = impl_->host.lock(fd);
  if (result < 0) lastError_ = lockRefusal(result);
  return result >= 0;
}

bool DosFiles::fileLockWhole(FileHandle handle) {
  const int fd = descriptorFor(handle);
  if (fd < 0) return false;
  // A length of 0 reaches to the end of the file, however far it grows.
  const int result = impl_->host.lockRange(fd, 0, 0, true);
  if (result < 0) lastError_ = lockRefusal(result);
  return result >= 0;
}

bool DosFiles::fileTruncate(FileHandle handle, std::int64_t length) {
  const int fd = descriptorFor(handle);
  if (fd < 0) return false;
  if (impl_->readAheadOf(handle) != nullptr) {
    lastError_ = dos_error::kAccessDenied;
    return false;
  }
  return hostCallSucceeded(impl_->host.truncate(fd, length));
}

bool DosFiles::fileLockRegion(FileHandle handle, std::uint32_t offset, std::uint32_t length) {
  return changeLock(handle, offset, length, true);
}

bool DosFiles::fileUnlockRegion(FileHandle handle, std::uint32_t offset, std::uint32_t length) {
  return changeLock(handle, offset, length, false);
}

bool DosFiles::changeLock(FileHandle handle, std::uint32_t offset, std::uint32_t length,
                          bool lock) {
  const int fd = descriptorFor(handle);
  if (fd < 0) return false;
  int result = impl_->host.lockRange(fd, offset, length, lock);
  if (result < 0) {
    // Another process's lock is a lock violation, as DOS reports it.
    lastError_ = result == -EACCES ? dos_error::kLockViolation : dosErrorForErrno(-result, true);
    return false;
  }
  return true;
}

bool DosFiles::fileExists(const ShortString& name) {
  lastError_ = 0;
  if (hasWildcard(name.view())) return false;
  int error = 0;
  std::optional<Resolved> resolved = impl_->resolve(name.view(), false, error);
  if (!resolved || resolved->namesDirectory() || !resolved->exists) return false;
  if (resolved->hostName.front() == '.') return false;  // hidden
  return impl_->host.inspect(resolved->hostPath()).regular;
}

bool DosFiles::findFirstFile(const ShortString& pattern, unsigned attributeMask) {
  lastError_ = dos_error::kNoMoreFiles;
  auto found = [this] {
    lastError_ = 0;
    return true;
  };
  DosPath path = parseDosPath(pattern.view());
  if (path.components.empty() || path.trailingSeparator) return false;
  std::string_view namePattern = path.components.back();
  std::string_view directoryPart = pattern.view().substr(0, pattern.length() - namePattern.size());
  int error = 0;
  std::optional<Resolved> directory = impl_->resolve(directoryPart, true, error);
  if (!directory) {
    lastError_ = error;
    return false;
  }
  // Plain files always count; hidden, system and directory entries only when
  // the mask names them. Read-only and archive bits do not restrict.
  auto admitted = [attributeMask](std::optional<unsigned> attributes) {
    return attributes && (*attributes & kHiddenOrSystemOrDirectory & ~attributeMask) == 0;
  };
  // Every directory but a drive's root has its "." and ".." entries.
  if (!directory->driveRoot && admitted(attribute::kDirectory) &&
      (matchesDosPattern(namePattern, ".") || matchesDosPattern(namePattern, ".."))) {
    return found();
  }
  const auto* entries = impl_->cache.listing(directory->directory, error);
  if (entries == nullptr) {
    lastError_ = Impl::listingError(-error);
    return false;
  }
  std::string foldedPattern = foldDosText(namePattern);
  auto admittedEntry = [&](const FoldedEntry& entry) {
    return admitted(impl_->attributesOf(directory->directory, entry.hostName));
  };
  if (!hasWildcard(namePattern)) {
    // A plain name is looked up, not searched for: probing many names in a
    // directory of thousands must not scan it every time.
    auto [first, last] = entries->equal_range(foldedPattern);
    for (auto it = first; it != last; ++it) {
      if (admittedEntry(it->second)) return found();
    }
    return false;
  }
  for (const auto& [folded, entry] : *entries) {
    if (matchesFoldedDosPattern(foldedPattern, folded) && admittedEntry(entry)) return found();
  }
  return false;
}

ShortString DosFiles::currentDirectory(unsigned drive) {
  lastError_ = 0;
  char letter = drive == 0 ? currentDrive() : static_cast<char>('A' + drive - 1);
  if (letter != currentDrive()) return "\\";
  std::vector<std::string> components;
  for (const std::string& hostName : impl_->drives().currentComponents()) {
    std::optional<std::string> dosName = impl_->encoding.toDos(hostName);
    components.push_back(dosName ? foldDosText(*dosName) : std::string(1, kUnconvertible));
  }
  if (components.empty()) return "\\";
  return ShortString(joinDos(components));
}

char DosFiles::currentDrive() const {
  return impl_->drives().currentDrive();
}

ShortString DosFiles::fullPath(const ShortString& name) {
  lastError_ = 0;
  DosPath path = parseDosPath(name.view());
  if (path.drive == 0) path.drive = currentDrive();
  std::vector<std::string> components;
  if (!path.absolute && path.drive == currentDrive()) {
    components = parseDosPath(currentDirectory(0).view()).components;
  }
  for (const std::string& component : path.components) {
    if (component == ".") continue;
    if (component == "..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    components.push_back(foldDosText(component));
  }
  std::string text = std::string(1, path.drive) + ":" + joinDos(components);
  if (components.empty() || path.trailingSeparator) text += "\\";
  return ShortString(text);
}

void DosFiles::deleteFile(const ShortString& name) {
  if (!deleteFileChecked(name)) impl_->failures.raise(lastError_);
}

bool DosFiles::deleteFileChecked(const ShortString& name) {
  lastError_ = 0;
  std::optional<Resolved> resolved = impl_->resolveFileToDelete(name.view(), lastError_);
  if (!resolved) return false;
  if (!hostCallSucceeded(impl_->host.unlink(resolved->hostPath()))) return false;
  impl_->cache.removed(resolved->directory, resolved->hostName);
  return true;
}

std::optional<FileIdentity> DosFiles::fileIdentity(FileHandle handle) {
  lastError_ = 0;
  auto it = impl_->identities.find(handle);
  if (it == impl_->identities.end()) {
    lastError_ = dos_error::kInvalidHandle;
    return std::nullopt;
  }
  return it->second;
}

DosEntry DosFiles::entryAt(const ShortString& name) {
  lastError_ = 0;
  int error = 0;
  std::optional<Resolved> resolved = impl_->resolve(name.view(), false, error);
  DosEntry entry;
  if (!resolved) return entry;
  const HostEntryInfo info = impl_->host.inspectEntry(resolved->hostPath());
  if (!info.exists) return entry;
  entry.kind = info.link        ? EntryKind::link
               : info.directory ? EntryKind::directory
               : info.regular   ? EntryKind::file
                                : EntryKind::other;
  entry.identity = FileIdentity{info.device, info.inode};
  entry.readOnly = !info.writable;
  entry.ownedByUser = info.ownedByUser;
  entry.links = info.links;
  entry.removable = impl_->host.mayRemoveEntry(resolved->hostPath());
  return entry;
}

bool DosFiles::namesFile(const ShortString& name, FileHandle handle) {
  const std::optional<FileIdentity> open = fileIdentity(handle);
  if (!open) return false;
  std::optional<std::string> path = hostPath(name);
  if (!path) return false;
  const HostEntryInfo info = impl_->host.inspect(*path);
  return info.exists && FileIdentity{info.device, info.inode} == *open;
}

bool DosFiles::deleteIfSameFile(const ShortString& name, const FileIdentity& identity) {
  lastError_ = 0;
  std::optional<Resolved> resolved = impl_->resolveFileToDelete(name.view(), lastError_);
  if (!resolved) return false;
  const HostEntryInfo info = impl_->host.inspectEntry(resolved->hostPath());
  if (!info.exists || info.link || FileIdentity{info.device, info.inode} != identity) {
    lastError_ = dos_error::kFileNotFound;
    return false;
  }
  if (!hostCallSucceeded(impl_->host.unlink(resolved->hostPath()))) return false;
  impl_->cache.removed(resolved->directory, resolved->hostName);
  return true;
}

bool DosFiles::createUniqueFile(const ShortString& directory, ShortString& path) {
  lastError_ = 0;
  std::optional<Resolved> resolved = impl_->resolve(directory.view(), true, lastError_);
  if (!resolved) return false;
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    std::string name = impl_->randomName();
    // Never a name the DOS view already shows, in whatever letter case.
    if (impl_->cache.holdsFolded(resolved->directory, name)) continue;
    int fd = impl_->host.open(joinHostPath(resolved->directory, name), O_WRONLY | O_CREAT | O_EXCL,
                              kNewFileMode);
    if (fd == -EEXIST) continue;
    if (fd < 0) {
      lastError_ = dosErrorForErrno(-fd, true);
      return false;
    }
    impl_->host.close(fd);
    impl_->cache.added(resolved->directory, name);
    ShortString prefix = fullPath(directory);
    std::string separator = prefix.view().back() == '\\' ? "" : "\\";
    path = ShortString(prefix.str() + separator + name);
    return true;
  }
  lastError_ = dos_error::kAccessDenied;
  return false;
}

bool DosFiles::renameFile(const ShortString& from, const ShortString& to) {
  lastError_ = 0;
  std::optional<Resolved> source = impl_->resolve(from.view(), false, lastError_);
  if (!source) return false;
  std::optional<Resolved> target = impl_->resolve(to.view(), false, lastError_);
  if (!target) return false;
  if (source->namesDirectory() || target->namesDirectory() ||
      !isValidDosFileName(target->dosName)) {
    lastError_ = dos_error::kAccessDenied;
    return false;
  }
  if (source->hostPath() == target->hostPath()) return true;
  if (!hostCallSucceeded(impl_->host.rename(source->hostPath(), target->hostPath()))) return false;
  impl_->cache.removed(source->directory, source->hostName);
  impl_->cache.added(target->directory, target->hostName);
  return true;
}

void DosFiles::forgetListings() {
  impl_->cache.forget();
  impl_->directoryIdentities.clear();
}

bool DosFiles::syncDirectory(const ShortString& directory) {
  lastError_ = 0;
  std::optional<Resolved> resolved = impl_->resolve(directory.view(), true, lastError_);
  if (!resolved) return false;
  int fd = impl_->host.open(resolved->hostPath(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) {
    lastError_ = dosErrorForErrno(-fd, false);
    return false;
  }
  const int result = impl_->host.sync(fd);
  impl_->host.close(fd);
  return hostCallSucceeded(result);
}

std::optional<std::string> DosFiles::hostPath(const ShortString& name) {
  lastError_ = 0;
  std::optional<Resolved> resolved = impl_->resolve(name.view(), false, lastError_);
  if (!resolved) return std::nullopt;
  return resolved->hostPath();
}

std::optional<std::string> DosFiles::hostIdentity(const ShortString& name) {
  lastError_ = 0;
  std::optional<Resolved> resolved = impl_->resolve(name.view(), false, lastError_);
  if (!resolved) return std::nullopt;
  if (resolved->namesDirectory()) return std::nullopt;
  auto [known, added] = impl_->directoryIdentities.try_emplace(resolved->directory);
  if (added) {
    const HostEntryInfo directory =
        impl_->host.inspect(resolved->directory.empty() ? "/" : resolved->directory);
    if (directory.exists && directory.directory) {
      known->second = std::to_string(directory.device) + ":" + std::to_string(directory.inode);
    }
  }
  if (known->second.empty()) return std::nullopt;
  return known->second + "\\" + foldDosText(resolved->dosName);
}

bool readWholeFile(DosFiles& files, const ShortString& name, std::string& bytes) {
  FileHandle handle = 0;
  if (!files.fileOpen(name, readOnly, handle)) return false;
  const std::int64_t length = files.fileLength(handle);
  bool complete = length >= 0;
  if (complete) {
    bytes.assign(static_cast<std::size_t>(length), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
      const unsigned count =
          files.fileRead(handle, bytes.data() + got, static_cast<unsigned>(bytes.size() - got));
      if (count == 0) break;
      got += count;
    }
    complete = got == bytes.size();
  }
  files.fileClose(handle);
  return complete;
}

}  // namespace tolvex
