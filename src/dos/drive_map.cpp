#include "dos/drive_map.h"

#include "dos/environment.h"
#include "dos/host_file_system.h"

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
  if (root.empty()) return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// The real path of a normalized host path, normalized; the path as it is
// when it cannot be resolved (a mapping onto a missing directory).
std::string realOrAsWritten(HostFileSystem& host, const std::string& path) {
  const std::optional<std::string> real = host.realPath(path.empty() ? "/" : path);
  return real ? normalizeHostPath(*real, "") : path;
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

DriveMap::DriveMap(const Environment& environment, HostFileSystem& host) {
  const std::string current = normalizeHostPath(host.currentDirectory(), "");
  const std::string realCurrent = realOrAsWritten(host, current);
  // Unmapped letters stand for the host root, whose real path is itself.
  std::array<std::string, kLetterCount> realRoots;
  for (int i = 0; i < kLetterCount; ++i) {
    std::string variable = kVariablePrefix + std::string(1, static_cast<char>(kFirstLetter + i));
    std::string value = environment.hostValue(variable);
    if (value.empty()) continue;
    roots_[i] = normalizeHostPath(value, current);
    realRoots[i] = realOrAsWritten(host, roots_[i]);
    mapped_[i] = true;
  }

  int best = -1;
  for (int i = 0; i < kLetterCount; ++i) {
    if (!mapped_[i] || !contains(realRoots[i], realCurrent)) continue;
    if (best < 0 || realRoots[i].size() > realRoots[best].size()) best = i;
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
  currentComponents_ = hostComponents(realCurrent.substr(realRoots[best].size()));
}

const std::string& DriveMap::hostRoot(char drive) const {
  return roots_[indexOf(drive)];
}

}  // namespace tolvex
