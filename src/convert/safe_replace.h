// Replacing a file without writing through what its name holds.
//
// The new file is made under a temporary name of its own, exclusively (an
// existing entry is never emptied and a link is never followed), written and
// flushed; it takes its name by rename, so the name's earlier entry goes
// whole and nothing it pointed to is written. From the moment the run
// reserves the temporary name until the commit or the abandon it holds the
// lock of the file under that name, which tells a run at work from the
// leftover of a run that ended without cleaning up, and keeps two runs that
// write in one directory from meeting there.
//
// A leftover under the temporary name (a regular file of the user's own with
// no other name, whose lock no run holds) stays as it is until the commit:
// the run holds its lock and makes its file under a second temporary name,
// the temporary name with a digit for its next-to-last character
// (RIDARUZU.$1$ to RIDARUZU.$9$, the first that holds nothing), so that a
// run that ends without converting leaves the leftover byte for byte. Only
// the commit removes it, and the leftovers under the second names it passed
// by: while a run holds the leftover's lock, no other run makes a file under
// a second name.
//
// No step raises a failure: each reports whether it succeeded, and a
// refusal tells why, so that the caller can clean up and end the run with
// its own message.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "dos/dos_files.h"
#include "text/short_string.h"

namespace tolvex {

class Replacement {
 public:
  /// Why a step was refused.
  enum class Refusal {
    none,
    /// Another run holds the lock of the file under the temporary name: it
    /// is writing it now.
    anotherRun,
    /// The file system keeps no locks, so no run could tell this one's file
    /// from a leftover.
    noLocks,
    /// Anything else: the name holds what may not be replaced, a create, a
    /// write or a flush was refused or short.
    refused,
  };

  Replacement() = default;
  Replacement(const ShortString& temporaryName, const ShortString& name)
      : temporaryName_(temporaryName), name_(name) {}

  /// Whether the name may be taken by the new file: it holds nothing, or a
  /// regular file the user may write (DOS refuses to overwrite a read-only
  /// file) and replace (a sticky directory keeps another user's file). A
  /// link, a directory, a FIFO or a device is refused.
  bool nameMayBeTaken(DosFiles& files) const;
  /// Makes the new file, exclusively, and takes its lock until the commit or
  /// the abandon: under the temporary name when that holds nothing; when it
  /// holds a leftover, the run takes the leftover's lock and makes the file
  /// under the first free second temporary name. True and the new file's
  /// handle, open for reading and writing, which stays the replacement's to
  /// close; false, and nothing removed, otherwise (see `refusal`).
  bool create(DosFiles& files, FileHandle& handle);
  /// Whether a handle another service opened under `stagingName` is of the
  /// file this run made.
  bool holds(DosFiles& files, FileHandle handle) const;
  /// Makes the new file a flushed copy of an open file; false when a step is
  /// refused or short.
  bool stageCopyOf(DosFiles& files, FileHandle source);
  /// Why the last step failed.
  Refusal refusal() const { return refusal_; }
  /// Whether the temporary name holds a file whose lock another run holds:
  /// that run is writing it now.
  bool temporaryInUse(DosFiles& files);
  /// Gives the new file the name in one step and then removes the leftovers
  /// under the temporary names; false on a refusal of the rename. Nothing to
  /// do when no file is staged.
  bool commit(DosFiles& files);
  /// Removes the new file while its name still holds the one this run made;
  /// anything else of that name, and a leftover, is left alone.
  void abandon(DosFiles& files);
  /// Takes back a committed file: removes it while its name still holds it.
  void withdraw(DosFiles& files);

  const ShortString& name() const { return name_; }
  const ShortString& temporaryName() const { return temporaryName_; }
  /// The name the new file is made under: the temporary name, or a second
  /// one while the temporary name holds a leftover.
  const ShortString& stagingName() const { return stagingName_; }

 private:
  /// A file under a name that the run holds the lock of.
  struct Held {
    FileIdentity identity;
    FileHandle handle = 0;
  };

  /// Whether an entry may be a run's temporary file: a regular file of the
  /// user's own with no other name.
  static bool isRunsTemporary(const DosEntry& entry);
  /// Takes the lock of an open file; false, with the refusal, when another
  /// run holds it or the file system keeps none.
  bool takeLock(DosFiles& files, FileHandle handle);
  /// Holds the lock of the leftover under the temporary name.
  bool holdLeftover(DosFiles& files, const DosEntry& entry);
  /// Makes the new file exclusively under a name and takes its lock.
  bool makeLockedFile(DosFiles& files, const ShortString& name);
  /// The second temporary name with a digit.
  ShortString secondTemporaryName(char digit) const;
  static void release(DosFiles& files, std::optional<Held>& held);

  ShortString temporaryName_;
  ShortString name_;
  ShortString stagingName_;
  /// The file this run made, with the handle that holds its lock, until its
  /// commit or abandon.
  std::optional<Held> made_;
  /// The leftover under the temporary name whose lock the run holds.
  std::optional<Held> leftover_;
  /// The leftovers under the second names passed by.
  std::vector<std::pair<ShortString, FileIdentity>> passedLeftovers_;
  /// The file the commit gave the name.
  std::optional<FileIdentity> given_;
  Refusal refusal_ = Refusal::none;
};

}  // namespace tolvex
