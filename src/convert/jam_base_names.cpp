// Unique JAM base names.
//
// Every area gets a JAM base of its own: the name derived from its tag when
// it names a file in the JAM base directory itself, obeys the JAM base path
// rule, is not taken (handed out in this run or named by AREAFILE.GE,
// compared regardless of case and by the host file it reaches), no JAM base
// of that name exists in the directory and a file of exactly that name can be
// created there; otherwise a name the file system chooses, checked the same
// way. Every file created to try a name is deleted at once, so the JAM base
// directory holds nothing new afterwards.
#include "convert/jam_base_names.h"

#include <algorithm>
#include <array>

#include "convert/program.h"
#include "formats/gecho/jam_path_rule.h"

namespace tolvex {

namespace {

constexpr unsigned kStemLength = 8;
constexpr unsigned kStemLengthBeforeDot = 5;
constexpr unsigned kStemLengthAfterDot = 3;
/// How often the file system is asked for a name before the run gives up.
constexpr int kUniqueFileAttempts = 100;
constexpr std::array<const char*, 4> kJamBaseExtensions = {".JHR", ".JDT", ".JDX", ".JLR"};

// Whether a derived candidate names the stem itself in the directory itself.
// A tag holding "\" (or "/", which DOS reads alike) gives a stem with a path
// inside: OLD\ECHO would reach into a subdirectory OLD of the JAM base
// directory, or through a link of that name to a directory elsewhere.
bool namesStemInDirectory(const ShortString& candidate, const ShortString& directory,
                          const ShortString& stem) {
  const ShortString dosForm = withBackslashes(candidate);
  const unsigned lastSeparator = findLast("\\", dosForm);
  return leftPart(dosForm, lastSeparator) == directory &&
         substring(dosForm, static_cast<int>(lastSeparator) + 1, ShortString::kMaxLength) == stem;
}

}  // namespace

ShortString jamBaseNameStem(const ShortString& tag) {
  const unsigned dot = findFirst(".", tag);
  if (dot == 0) return leftPart(tag, kStemLength);
  const std::string stem = leftPart(tag, std::min(dot - 1, kStemLengthBeforeDot)).str() +
                           substring(tag, static_cast<int>(dot) + 1, kStemLengthAfterDot).str();
  return ShortString(stem);
}

std::string takenPathKey(const ShortString& path) {
  return upperCase(trimRight(path)).str();
}

// Whether a file of exactly this name can be created: the probe. It is an
// exclusive create, so an entry that already has this name is left as it is
// and the candidate is not used. Once a probe succeeded in a directory, the
// directory's kept listing answers for the names after it (the name obeys the
// path rule and no entry has it): creating and deleting a file per area would
// cost thousands of calls on a large system and tell nothing new.
bool Program::directoryAcceptsNewFile(const ShortString& path) {
  DosFiles& files = services.files;
  const unsigned lastSeparator = findLast("\\", path);
  const std::string directory = takenPathKey(leftPart(path, lastSeparator));
  if (vars.directoriesAcceptingFiles.contains(directory)) {
    return !files.findFirstFile(path, attribute::kAll);
  }
  FileHandle probe = 0;
  if (!files.fileCreateNew(path, probe)) return false;
  files.fileClose(probe);
  files.deleteFile(path);
  vars.directoriesAcceptingFiles.insert(directory);
  return true;
}

void Program::lookAtDisksAfresh() {
  services.files.forgetListings();
  vars.directoriesAcceptingFiles.clear();
}

void Program::recordTakenJamBase(const ShortString& path) {
  vars.takenJamPaths.insert(takenPathKey(path));
  if (const auto identity = services.files.hostIdentity(path)) {
    vars.takenJamBases.insert(*identity);
  }
}

bool Program::claimJamBaseName(const ShortString& path) {
  DosFiles& files = services.files;
  if (vars.takenJamPaths.contains(takenPathKey(path)) || !isValidJamBasePath(path)) return false;
  // Another drive letter, or a link on the way, may reach a base handed out
  // under another path.
  const auto identity = files.hostIdentity(path);
  if (identity && vars.takenJamBases.contains(*identity)) return false;
  for (const char* extension : kJamBaseExtensions) {
    if (files.findFirstFile(services.text.concatenate(path, extension), attribute::kAll)) {
      return false;
    }
  }
  if (!directoryAcceptsNewFile(path)) return false;
  services.lists.listAppend(vars.uniqueNameList, path);
  vars.takenJamPaths.insert(takenPathKey(path));
  if (identity) vars.takenJamBases.insert(*identity);
  return true;
}

ShortString Program::makeUniqueJamBaseName(const ShortString& directory, const ShortString& tag) {
  const ShortString stem = jamBaseNameStem(tag);
  const ShortString candidate = services.text.concatenate(directory, stem);
  if (namesStemInDirectory(candidate, directory, stem) && claimJamBaseName(candidate)) {
    return candidate;
  }
  for (int attempt = 0; attempt < kUniqueFileAttempts; ++attempt) {
    ShortString chosen;
    if (!services.files.createUniqueFile(directory, chosen)) break;
    services.files.deleteFile(chosen);
    if (claimJamBaseName(chosen)) return chosen;
  }
  fatalExit(services.text.concatenate("Unable to create unique filename in dir ", directory), 6);
}

}  // namespace tolvex
