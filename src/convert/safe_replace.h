// Replacing a file without writing through what its name holds.
//
// The new file is made under a temporary name of its own, exclusively (an
// existing entry is never emptied and a link is never followed), written and
// flushed; it takes its name by rename, so the name's earlier entry goes
// whole and nothing it pointed to is written. Until then the run holds the
// temporary file's lock, which tells it from the leftover of a run that
// ended without cleaning up. No step raises a failure: each
// reports whether it succeeded, so that the caller can clean up and end the
// run with its own message.
#pragma once

#include <optional>

#include "dos/dos_files.h"
#include "text/short_string.h"

namespace tolvex {

class Replacement {
 public:
  Replacement() = default;
  Replacement(const ShortString& temporaryName, const ShortString& name)
      : temporaryName_(temporaryName), name_(name) {}

  /// Whether the name may be taken by the new file: it holds nothing, or a
  /// regular file the user may write (DOS refuses to overwrite a read-only
  /// file). A link, a directory, a FIFO or a device is refused.
  bool nameMayBeTaken(DosFiles& files) const;
  /// Makes room for the temporary file: the temporary name may hold nothing
  /// but a leftover of a run that ended without cleaning up (a regular file
  /// of the user's own with no other name, whose lock no run holds), which
  /// is removed. False, and nothing removed, when it holds anything else.
  bool clearTemporaryName(DosFiles& files);
  /// Whether the temporary name holds a file whose lock another run holds:
  /// that run is writing it now.
  bool temporaryInUse(DosFiles& files);
  /// Whether a step found another run writing the temporary file.
  bool metAnotherRun() const { return metAnotherRun_; }
  /// Makes the temporary file, exclusively, after `clearTemporaryName`, and
  /// takes its lock until the commit or the abandon, so that no other run
  /// takes it for a leftover; true and its handle, open for reading and
  /// writing, which stays the replacement's to close.
  bool create(DosFiles& files, FileHandle& handle);
  /// Whether a handle another service opened under the temporary name is of
  /// the file this run made.
  bool holds(DosFiles& files, FileHandle handle) const;
  /// Makes the temporary file a flushed copy of an open file, after making
  /// room for it; false when a step is refused or short.
  bool stageCopyOf(DosFiles& files, FileHandle source);
  /// Gives the temporary file the name in one step; false on a refusal.
  /// Nothing to do when no file is staged.
  bool commit(DosFiles& files);
  /// Removes the temporary file while the name still holds the one this run
  /// made; anything else of that name is left alone.
  void abandon(DosFiles& files);

  const ShortString& name() const { return name_; }
  const ShortString& temporaryName() const { return temporaryName_; }

 private:
  /// Whether an entry may be a run's temporary file: a regular file of the
  /// user's own with no other name.
  static bool isRunsTemporary(const DosEntry& entry);
  /// Whether another run holds the lock of an open file; the lock is this
  /// run's otherwise, where the file system keeps locks.
  bool isLockedElsewhere(DosFiles& files, FileHandle handle);
  void releaseLock(DosFiles& files);

  ShortString temporaryName_;
  ShortString name_;
  /// The file this run made under the temporary name, until its commit.
  std::optional<FileIdentity> made_;
  /// The handle the file was made with, which holds its lock, until the
  /// commit or the abandon.
  std::optional<FileHandle> lock_;
  bool metAnotherRun_ = false;
};

}  // namespace tolvex
