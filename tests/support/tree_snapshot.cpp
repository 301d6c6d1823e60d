/*
 * Boils each entry the walk reaches down to one string of owner, kind and content, so that
 * comparing two trees becomes comparing two maps of strings. snapshotTree fills the map through
 * describe, and changedEntries then needs no further look at the disk. Permission bits and
 * timestamps are not part of the string.
 */
#include "support/tree_snapshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tolvex::test {

namespace {

namespace fs = std::filesystem;

std::string describe(const fs::path& path) {
  struct stat status {};
  // An entry that vanished after the walk listed it, or that cannot be examined, still gets a
  // value to compare.
  if (::lstat(path.c_str(), &status) != 0) return "gone";
  const std::string owner = "@" + std::to_string(status.st_uid) + " ";
  if (S_ISREG(status.st_mode)) {
    std::ifstream in(path, std::ios::binary);
    return owner + "file:" +
           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (S_ISDIR(status.st_mode)) return owner + "directory";
  if (S_ISLNK(status.st_mode)) return owner + "link:" + fs::read_symlink(path).string();
  if (S_ISFIFO(status.st_mode)) return owner + "fifo";
  if (S_ISSOCK(status.st_mode)) return owner + "socket";
  return owner + "device";
}

}  // namespace

TreeSnapshot snapshotTree(const std::string& root) {
  TreeSnapshot entries;
  std::error_code error;
  // With the error code, a root that cannot be opened gives an empty map, not an exception.
  for (auto it = fs::recursive_directory_iterator(root, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    // Lexically: fs::relative resolves links, and would file a link to a
    // file of the tree under that file's path, hiding both.
    entries[it->path().lexically_relative(root).string()] = describe(it->path());
  }
  return entries;
}

std::vector<std::string> changedEntries(const TreeSnapshot& before, const TreeSnapshot& after) {
  std::vector<std::string> changed;
  for (const auto& [path, entry] : before) {
    auto it = after.find(path);
    if (it == after.end() || it->second != entry) changed.push_back(path);
  }
  // Shared paths were compared above, so this adds just the new ones and lists no path twice.
  for (const auto& [path, entry] : after) {
    if (!before.contains(path)) changed.push_back(path);
  }
  return changed;
}

}  // namespace tolvex::test
