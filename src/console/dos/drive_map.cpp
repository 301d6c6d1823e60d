/*
 * Maps DOS drive letters to host directories named by environment variables, then places the
 * host's current directory on one of those drives. Paths are normalized first, as text alone, so
 * that a root has no trailing slash and the host root is the empty string; the prefix test and the
 * cutting of the current path both rely on that form.
 */
#include "console/dos/drive_map.h"

#include "console/dos/environment.h"

namespace tolvex {

namespace {

constexpr char kFirstLetter = 'A';
constexpr char kFirstHardDisk = 'C';
constexpr int kLetterCount = 26;
constexpr char kVariablePrefix[] = "TOLVEX_DRIVE_";

int indexOf(char drive) {
  return drive - kFirstLetter;
}

// Whether `root` is `path` or one of its ancestors.
bool contains(const std::string& root, const std::string& path) {
  // The separator check keeps "/srv/dos" from holding "/srv/dosbox", while "/srv/dos/a" passes.
  if (root.empty()) return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

}  // namespace

std::vector<std::string> hostComponents(const std::string& path) {
  std::vector<std::string> components;
  std::size_t begin = 0;
  while (begin < path.size()) {
    std::size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    if (end > begin) components.push_back(path.substr(begin, end - begin));
    begin = end + 1;
  }
  return components;
}

std::string normalizeHostPath(const std::string& path, const std::string& base) {
  std::string absolute = !path.empty() && path.front() == '/' ? path : base + "/" + path;
  std::vector<std::string> kept;
  for (std::string& component : hostComponents(absolute)) {
    if (component == ".") continue;
    if (component == "..") {
      // At the root ".." drops nothing, so "/../a" becomes "/a".
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(std::move(component));
  }
  std::string normalized;
  for (const std::string& component : kept) normalized += "/" + component;
  return normalized;
}

std::string joinHostPath(const std::string& directory, const std::string& name) {
  return directory + "/" + name;
}

DriveMap::DriveMap(const Environment& environment, const std::string& hostCurrentDirectory) {
  std::string current = normalizeHostPath(hostCurrentDirectory, "");
  for (int i = 0; i < kLetterCount; ++i) {
    std::string variable = kVariablePrefix + std::string(1, static_cast<char>(kFirstLetter + i));
    std::string value = environment.hostValue(variable);
    if (value.empty()) continue;
    roots_[i] = normalizeHostPath(value, current);
    // A drive mapped to "/" also has an empty root, so only this flag tells it from an unmapped
    // letter.
    mapped_[i] = true;
  }

  int best = -1;
  for (int i = 0; i < kLetterCount; ++i) {
    if (!mapped_[i] || !contains(roots_[i], current)) continue;
    // The deepest root wins; between equal roots the strict comparison keeps the earlier letter.
    if (best < 0 || roots_[i].size() > roots_[best].size()) best = i;
  }
  if (best < 0) {
    // No mapping holds the current directory: the first unmapped letter from
    // C: on stands for the host root, which holds every directory.
    for (int i = indexOf(kFirstHardDisk); i < kLetterCount + indexOf(kFirstHardDisk); ++i) {
      int letter = i % kLetterCount;
      if (!mapped_[letter]) {
        best = letter;
        break;
      }
    }
  }
  if (best < 0) return;  // every letter maps elsewhere: C: with its root current
  currentDrive_ = static_cast<char>(kFirstLetter + best);
  // With root "/srv/dos", current "/srv/dos/games/x" leaves "games" and "x"; an unmapped letter's
  // empty root leaves every component.
  currentComponents_ = hostComponents(current.substr(roots_[best].size()));
}

const std::string& DriveMap::hostRoot(char drive) const {
  return roots_[indexOf(drive)];
}

}  // namespace tolvex
