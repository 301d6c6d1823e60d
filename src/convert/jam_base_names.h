// The JAM base paths of a run: each handed out once.
//
// Every area gets a JAM base of its own: the name derived from its tag when
// it names a file in the JAM base directory itself, obeys the JAM base path
// rule, is not taken (handed out in this run or named by AREAFILE.GE,
// compared regardless of case and by the host file it reaches), no JAM base
// of that name exists in the directory and a file of exactly that name can be
// created there; otherwise a name the file system chooses, checked the same
// way. Every file created to try a name is deleted at once, so the JAM base
// directory holds nothing new afterwards.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>

#include "text/short_string.h"

namespace tolvex {

class DosFiles;
class TextServices;

class JamBaseNames {
 public:
  JamBaseNames(DosFiles& files, TextServices& text) : files_(files), text_(text) {}

  /// A JAM base path for an area in a directory: derived from its tag or
  /// chosen by the file system; nothing when none can be made.
  std::optional<ShortString> makeUnique(const ShortString& directory, const ShortString& tag);
  /// Whether a path may be handed out; when it may, it is recorded as handed
  /// out.
  bool claim(const ShortString& path);
  /// Whether a file of the JAM base of a path (.JHR, .JDT, .JDX, .JLR)
  /// exists.
  bool baseFilesExist(const ShortString& path);
  /// Records a JAM base path as taken, by its text and by what it reaches on
  /// the host, so that no later claim gets it under any spelling.
  void recordTaken(const ShortString& path);
  /// Forgets what the run learned of the directories (their kept listings,
  /// which of them take new files), so the next checks look at the disks.
  void lookAtDisksAfresh();

 private:
  /// Whether a file of exactly this name can be created where it names.
  bool directoryAcceptsNewFile(const ShortString& path);

  DosFiles& files_;
  TextServices& text_;
  /// The case-blind forms (`takenPathKey`) of every path handed out and of
  /// the JAM bases that AREAFILE.GE already names: whether a path is taken,
  /// without a pass over them.
  std::unordered_set<std::string> takenPaths_;
  /// What those paths reach on the host (`DosFiles::hostIdentity`), where
  /// their directories exist: two DOS paths of one host file, through an
  /// aliased drive or a link, name one JAM base.
  std::unordered_set<std::string> takenBases_;
  /// The directories (upper case, with their "\") in which a probe file
  /// could be created in this run.
  std::unordered_set<std::string> directoriesAcceptingFiles_;
};

/// The base name derived from an area tag: with a ".", at most 5 characters
/// before the first one and up to 3 after it; otherwise the first 8
/// characters. Letter case and every character stay as in the tag.
ShortString jamBaseNameStem(const ShortString& tag);

/// The form under which two paths count as the same DOS file: upper case by
/// the code page 437 table, without trailing blanks.
std::string takenPathKey(const ShortString& path);

}  // namespace tolvex
