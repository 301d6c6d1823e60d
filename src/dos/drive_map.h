// The DOS drives on the host: which host directory each drive letter stands
// for, and which drive and directory are current.
//
// `TOLVEX_DRIVE_<L>` maps drive L to a host directory; every other letter
// stands for the host root. The current drive is the mapped drive whose host
// directory most deeply contains the host's current directory, otherwise the
// first letter from C: on without a mapping. Both are compared by their real
// paths, links resolved: the host reports its current directory by its real
// path, and a mapping through a link holds it all the same. Host directories
// are held without a trailing "/"; the host root is the empty text.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tolvex {

class Environment;
class HostFileSystem;

class DriveMap {
 public:
  DriveMap(const Environment& environment, HostFileSystem& host);

  /// The host directory of a drive letter (A to Z); "" for the host root.
  const std::string& hostRoot(char drive) const;
  /// The letter of the current drive.
  char currentDrive() const { return currentDrive_; }
  /// The host names of the current directory's components below the current
  /// drive's root (its real root, where that differs from the mapping).
  const std::vector<std::string>& currentComponents() const { return currentComponents_; }

 private:
  std::array<std::string, 26> roots_;
  std::array<bool, 26> mapped_{};
  char currentDrive_ = 'C';
  std::vector<std::string> currentComponents_;
};

/// A host path made absolute against a base directory and written plainly:
/// no "." or ".." components, no doubled or trailing "/"; "" for the root.
std::string normalizeHostPath(const std::string& path, const std::string& base);

/// The components of a normalized host path.
std::vector<std::string> hostComponents(const std::string& path);

/// A host directory and a name inside it joined by "/".
std::string joinHostPath(const std::string& directory, const std::string& name);

}  // namespace tolvex
