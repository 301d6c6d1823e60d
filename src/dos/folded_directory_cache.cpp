/*
 * Finds the host entry behind a DOS name by looking up its folded form in a per-directory
 * multimap. Lookups go through the listing step, which reads a directory from the host on first
 * use and serves the kept copy afterwards. Additions and removals change only a copy already kept,
 * so they must be reported after the host has changed, with the same directory text the lookups
 * use as key.
 */
#include "dos/folded_directory_cache.h"

#include <algorithm>

#include "dos/dos_name.h"
#include "dos/host_file_system.h"
#include "text/code_page.h"

namespace tolvex {

const std::multimap<std::string, FoldedEntry>* FoldedDirectoryCache::listing(
    const std::string& directory, int& error) {
  // Cleared first, so a null result from the lookup with an error of 0 means that no entry
  // matches.
  error = 0;
  auto cached = directories_.find(directory);
  if (cached != directories_.end()) return &cached->second;

  std::vector<std::string> names;
  int result = host_.listDirectory(directory.empty() ? "/" : directory, names);
  if (result < 0) {
    error = result;
    return nullptr;
  }
  // Sorted, so that which of two folded-equal names wins does not depend on
  // the order the host lists them in.
  std::sort(names.begin(), names.end());
  // The map entry is made only once the host has answered, so a failed directory is not kept as
  // empty and is tried again next time.
  Listing& entries = directories_[directory];
  for (std::string& name : names) {
    std::optional<std::string> dosName = encoding_.toDos(name);
    if (!dosName) continue;
    std::string folded = foldDosText(*dosName);
    // A multimap keeps equal keys in insertion order, so the sort above carries over to names that
    // fold alike.
    entries.emplace(std::move(folded), FoldedEntry{std::move(name), std::move(*dosName)});
  }
  return &entries;
}

const FoldedEntry* FoldedDirectoryCache::find(const std::string& directory,
                                              std::string_view dosName, int& error) {
  const Listing* entries = listing(directory, error);
  if (entries == nullptr) return nullptr;
  auto [first, last] = entries->equal_range(foldDosText(dosName));
  if (first == last) return nullptr;
  for (auto it = first; it != last; ++it) {
    if (it->second.dosName == dosName) return &it->second;
  }
  // With "README" and "readme" both present, "readme" finds its exact entry, while "Readme" gets
  // "README", which sorts first. The pointer holds until that entry is removed or the listings are
  // forgotten.
  return &first->second;
}

bool FoldedDirectoryCache::holdsFolded(const std::string& directory, std::string_view foldedName) {
  int error = 0;
  const Listing* entries = listing(directory, error);
  // A directory that cannot be listed answers false, and its error is dropped.
  return entries != nullptr && entries->count(std::string(foldedName)) > 0;
}

void FoldedDirectoryCache::added(const std::string& directory, const std::string& hostName) {
  auto cached = directories_.find(directory);
  if (cached == directories_.end()) return;  // listed afresh when first needed
  std::optional<std::string> dosName = encoding_.toDos(hostName);
  if (!dosName) return;
  std::string folded = foldDosText(*dosName);
  auto [first, last] = cached->second.equal_range(folded);
  for (auto it = first; it != last; ++it) {
    // Reporting a name twice leaves one entry, which lets the removal stop at its first hit.
    if (it->second.hostName == hostName) return;
  }
  cached->second.emplace(std::move(folded), FoldedEntry{hostName, std::move(*dosName)});
}

void FoldedDirectoryCache::removed(const std::string& directory, const std::string& hostName) {
  auto cached = directories_.find(directory);
  if (cached == directories_.end()) return;
  std::optional<std::string> dosName = encoding_.toDos(hostName);
  if (!dosName) return;
  auto [first, last] = cached->second.equal_range(foldDosText(*dosName));
  for (auto it = first; it != last; ++it) {
    // Compared by host name, so that deleting "readme" leaves a "README" beside it listed.
    if (it->second.hostName == hostName) {
      cached->second.erase(it);
      return;
    }
  }
}

}  // namespace tolvex
