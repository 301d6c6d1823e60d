// Unique JAM base names: the derived name first, then names the file
// system chooses, each checked against the names taken and the disks.
#include "convert/jam_base_names.h"

#include <algorithm>
#include <array>

#include "dos/dos_files.h"
#include "formats/gecho/jam_path_rule.h"
#include "text/text_services.h"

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
bool JamBaseNames::directoryAcceptsNewFile(const ShortString& path) {
  const unsigned lastSeparator = findLast("\\", path);
  const std::string directory = takenPathKey(leftPart(path, lastSeparator));
  if (directoriesAcceptingFiles_.contains(directory)) {
    return !files_.findFirstFile(path, attribute::kAll);
  }
  FileHandle probe = 0;
  if (!files_.fileCreateNew(path, probe)) return false;
  files_.fileClose(probe);
  files_.deleteFile(path);
  directoriesAcceptingFiles_.insert(directory);
  return true;
}

void JamBaseNames::lookAtDisksAfresh() {
  files_.forgetListings();
  directoriesAcceptingFiles_.clear();
}

void JamBaseNames::recordTaken(const ShortString& path) {
  takenPaths_.insert(takenPathKey(path));
  if (const auto identity = files_.hostIdentity(path)) takenBases_.insert(*identity);
}

bool JamBaseNames::baseFilesExist(const ShortString& path) {
  for (const char* extension : kJamBaseExtensions) {
    if (files_.findFirstFile(text_.concatenate(path, extension), attribute::kAll)) return true;
  }
  return false;
}

bool JamBaseNames::claim(const ShortString& path) {
  if (takenPaths_.contains(takenPathKey(path)) || !isValidJamBasePath(path)) return false;
  // Another drive letter, or a link on the way, may reach a base handed out
  // under another path.
  const auto identity = files_.hostIdentity(path);
  if (identity && takenBases_.contains(*identity)) return false;
  if (baseFilesExist(path) || !directoryAcceptsNewFile(path)) return false;
  takenPaths_.insert(takenPathKey(path));
  if (identity) takenBases_.insert(*identity);
  return true;
}

std::optional<ShortString> JamBaseNames::makeUnique(const ShortString& directory,
                                                    const ShortString& tag) {
  const ShortString stem = jamBaseNameStem(tag);
  const ShortString candidate = text_.concatenate(directory, stem);
  if (namesStemInDirectory(candidate, directory, stem) && claim(candidate)) return candidate;
  for (int attempt = 0; attempt < kUniqueFileAttempts; ++attempt) {
    ShortString chosen;
    if (!files_.createUniqueFile(directory, chosen)) break;
    files_.deleteFile(chosen);
    if (claim(chosen)) return chosen;
  }
  return std::nullopt;
}

}  // namespace tolvex
