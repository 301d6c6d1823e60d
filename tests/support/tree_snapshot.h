// A snapshot of a directory tree, taken without following a link or opening
// anything but a regular file, so that trees holding links, FIFOs and
// devices can be compared before and after a run.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tolvex::test {

/// Every entry below a directory by its relative path: a regular file as
/// "file:" and its bytes, a directory as "directory", a link as "link:" and
/// its target, anything else by its kind ("fifo", "device", "socket"), each
/// with its owner ("@uid ").
using TreeSnapshot = std::map<std::string, std::string>;

TreeSnapshot snapshotTree(const std::string& root);

/// The relative paths whose entries differ between two snapshots, present
/// in either.
std::vector<std::string> changedEntries(const TreeSnapshot& before, const TreeSnapshot& after);

}  // namespace tolvex::test
