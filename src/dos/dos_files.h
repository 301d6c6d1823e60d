// DOS file services on a DOS view of the host file system.
//
// The program speaks DOS paths: drive letters, "\" (or "/") between
// components, 8.3 names, code page 437. `TOLVEX_DRIVE_<L>=<host directory>`
// maps drive L; a letter without a mapping stands for the host root. Paths
// without a drive are on the current drive: the mapped drive whose host
// directory most deeply contains the process's current directory, else the
// first letter from C: on without a mapping. Each component is matched
// against the existing host names with both sides upper-cased by the code
// page 437 table (an exact match wins); each directory's folded listing is
// kept for the run and updated when the program creates or deletes an entry.
//
// Refusals a caller can act on come back as results; `lastError()` then holds
// the DOS error code of that call, and every call that succeeds clears it.
// `deleteFile` raises its refusal as a failure.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "text/short_string.h"

namespace tolvex {

class Environment;
class Failures;
class HostEncoding;
class HostFileSystem;
struct RegularFileOpen;

using FileHandle = std::uint16_t;

/// The modes of `fileOpen`; any other value makes the open fail.
enum FileOpenMode : int {
  readOnly = 1,
  create = 2,
  writeOnly = 3,
  readWrite = 4,
  createThenRead = 5,
  createThenWrite = 6,
};

/// Origins of `fileSeek`.
enum SeekOrigin : int { fromStart = 0, fromCurrent = 1, fromEnd = 2 };

/// DOS attribute bits, as `findFirstFile` masks them.
namespace attribute {
inline constexpr unsigned kReadOnly = 0x01;
inline constexpr unsigned kHidden = 0x02;
inline constexpr unsigned kSystem = 0x04;
inline constexpr unsigned kVolume = 0x08;
inline constexpr unsigned kDirectory = 0x10;
inline constexpr unsigned kArchive = 0x20;
inline constexpr unsigned kAll = 0x3F;
}  // namespace attribute

/// A file's identity on the host: its device and inode number.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// A file by the name a message gives it, with its identity.
struct NamedFile {
  std::string name;
  FileIdentity identity;
};

/// What a directory entry holds itself, a link not followed.
enum class EntryKind { none, file, directory, link, other };

struct DosEntry {
  EntryKind kind = EntryKind::none;
  FileIdentity identity;
  /// A file the process may not write (DOS's read-only attribute).
  bool readOnly = false;
  /// Owned by the process's effective user.
  bool ownedByUser = false;
  /// The number of names the file has.
  std::uint64_t links = 0;
  /// The process may remove the entry or rename another over it: a sticky
  /// directory (a shared one such as /tmp) allows that only to the entry's
  /// owner and the directory's.
  bool removable = false;
};

class DosFiles {
 public:
  DosFiles(HostFileSystem& host, const Environment& environment, const HostEncoding& encoding,
           Failures& failures);
  ~DosFiles();

  /// Opens a file; true and the handle when granted, false otherwise (the
  /// handle keeps its value). Only a regular file opens: a directory, a FIFO
  /// or a device is refused at once with 5 "Access denied.", and the create
  /// modes never go through a link. A create refuses a name that is no valid
  /// DOS name; a created file gets its upper-case name on the host.
  bool fileOpen(const ShortString& name, int mode, FileHandle& handle);
  /// Creates a new file for reading and writing, only when no entry of that
  /// name exists in any letter case (exclusive on the host too); false when it
  /// exists or the create is refused, and an existing file stays untouched.
  bool fileCreateNew(const ShortString& name, FileHandle& handle);
  /// Closes a handle; a refusal is ignored.
  void fileClose(FileHandle handle);
  /// Closes a handle; false, with `lastError()` set, when the system refused
  /// (the handle is released either way).
  bool fileCloseChecked(FileHandle handle);
  /// The count of bytes read; fewer than n at the end, 0 on a refusal.
  unsigned fileRead(FileHandle handle, void* buffer, unsigned n);
  /// The count of bytes written; 0 on a refusal.
  unsigned fileWrite(FileHandle handle, const void* buffer, unsigned n);
  /// Writes n bytes at a position from the start of the file in one call to
  /// the host, leaving the handle's position where it was; the count of
  /// bytes written, as `fileWrite` reports it.
  unsigned fileWriteAt(FileHandle handle, std::uint32_t position, const void* buffer, unsigned n);
  /// The new position from the start of the file; a refusal is not reported.
  std::int32_t fileSeek(FileHandle handle, std::int32_t offset, int origin);
  /// Whether the position equals the file's length.
  bool fileAtEnd(FileHandle handle);
  /// The file's length in bytes, or -1 when it cannot be had.
  std::int64_t fileLength(FileHandle handle);
  /// Flushes the file to disk (fsync); false on a refusal.
  bool fileFlush(FileHandle handle);
  /// Takes the exclusive lock of an open file without waiting; closing the
  /// handle gives it back. False with 33 "Lock violation." while another open
  /// file holds it, with 1 "Invalid DOS function." where the file system
  /// keeps no locks (as DOS answers without SHARE), with another code when
  /// the system refuses otherwise.
  bool fileLock(FileHandle handle);
  /// Takes a write lock on the whole of a file open for writing, of the kind
  /// other programs take with fcntl or lockf, without waiting: the lock of
  /// the open file itself, which stays while the handle is open whatever
  /// other descriptor of the file is closed; closing the handle gives it
  /// back. False with 33 "Lock violation." while another program holds a
  /// lock on any part of the file, with 1 "Invalid DOS function." where the
  /// file system keeps no locks.
  bool fileLockWhole(FileHandle handle);
  /// Cuts or extends a file open for writing to a length, as DOS does with a
  /// write of no bytes at that position; false on a refusal.
  bool fileTruncate(FileHandle handle, std::int64_t length);
  /// Locks a region of a file open for writing against other processes and
  /// other opens of the file, or releases the lock, without waiting (DOS's
  /// record locks); false, with `lastError()` a lock violation, while another
  /// holds it. Closing another handle of the file leaves the lock held.
  bool fileLockRegion(FileHandle handle, std::uint32_t offset, std::uint32_t length);
  bool fileUnlockRegion(FileHandle handle, std::uint32_t offset, std::uint32_t length);

  /// Whether a plain file exists (normal, read-only or archived; not a
  /// directory, hidden or system file).
  bool fileExists(const ShortString& name);
  /// Whether an entry matches a pattern with DOS wildcards in its last
  /// component under the attribute mask; "." and ".." of a host directory
  /// count, so an existing empty directory is found.
  bool findFirstFile(const ShortString& pattern, unsigned attributeMask);
  /// "\" and the current directory of a drive (0 = the current drive,
  /// 1 = A:, ...), upper case, backslashes, no trailing backslash. A host
  /// directory name without a code page 437 form shows as "?", which no DOS
  /// name holds.
  ShortString currentDirectory(unsigned drive);
  /// The letter of the current drive ('C' for C:).
  char currentDrive() const;
  /// The full DOS path of a name, completed with the current drive and
  /// directory as TRUENAME would ("/" as "\", "." and ".." resolved, upper
  /// case); a trailing "\" is kept.
  ShortString fullPath(const ShortString& name);
  /// Deletes a file; a refusal is raised with its DOS error code.
  void deleteFile(const ShortString& name);
  /// Deletes a file; false, with `lastError()` set, on a refusal.
  bool deleteFileChecked(const ShortString& name);
  /// Creates a new file with an eight-character name of letters and digits
  /// that no entry has, in the directory `directory` (ending with "\"), and
  /// closes it again; true and `path` its full path, false when no file can
  /// be created there.
  bool createUniqueFile(const ShortString& directory, ShortString& path);
  /// The identity of an open file, as it was opened; nothing for a handle
  /// that is not open.
  std::optional<FileIdentity> fileIdentity(FileHandle handle);
  /// What a name holds itself: nothing, a file, a directory, a link or
  /// another kind of entry (a FIFO, a device, a socket).
  DosEntry entryAt(const ShortString& name);
  /// Whether a name, links followed, names the open file.
  bool namesFile(const ShortString& name, FileHandle handle);
  /// Deletes the entry of a name only while it is that very file; false,
  /// and nothing deleted, when it is another or the delete is refused.
  bool deleteIfSameFile(const ShortString& name, const FileIdentity& identity);
  /// Renames a file, replacing the target in one step; false on a refusal.
  bool renameFile(const ShortString& from, const ShortString& to);
  /// Flushes a directory's entries to disk; false on a refusal.
  bool syncDirectory(const ShortString& directory);

  /// Lists every directory afresh when next needed: the kept listings see only
  /// the program's own changes, and other programs (GEcho, a second run) may
  /// have changed the directories while the operator sat at the screen.
  void forgetListings();

  /// The DOS error code of the last call: set by a refusal (29 "Write fault."
  /// for a write that stores fewer bytes than asked), 0 after a success.
  int lastError() const { return lastError_; }

  /// The host path a DOS path resolves to: existing components by their host
  /// names, a missing last component as written (upper case); nothing when a
  /// directory on the way does not exist or a name cannot be converted.
  std::optional<std::string> hostPath(const ShortString& name);

  /// What a DOS path reaches on the host, as a key that every DOS path of one
  /// host entry shares, whatever drive or link it goes through: the device and
  /// inode of the existing directory that holds the entry, and the last name
  /// folded as the DOS view folds it. Nothing when that directory does not
  /// exist or the path names a directory itself.
  std::optional<std::string> hostIdentity(const ShortString& name);

 private:
  bool openFile(const ShortString& name, int mode, bool exclusive, FileHandle& handle);
  /// Sets `lastError_` for an open of the host refused: 5 "Access denied."
  /// for an entry that is no regular file.
  void refuseOpen(const RegularFileOpen& opened, bool writing);
  /// Whether a host call that changes a file or a directory succeeded;
  /// otherwise sets `lastError_` from its -errno result.
  bool hostCallSucceeded(int result);
  bool changeLock(FileHandle handle, std::uint32_t offset, std::uint32_t length, bool lock);
  /// The host descriptor of an open handle, starting a call: the error code
  /// cleared, or set to "invalid handle" with -1 returned.
  int descriptorFor(FileHandle handle);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  int lastError_ = 0;
};

/// Reads a whole regular file; false when it cannot be opened or read whole.
bool readWholeFile(DosFiles& files, const ShortString& name, std::string& bytes);

}  // namespace tolvex
