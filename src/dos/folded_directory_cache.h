// The folded listings of host directories, kept for the run.
//
// A DOS name finds its host entry by comparing both upper-cased by the code
// page 437 table. Each directory is listed once, the first time a name is
// looked up in it; afterwards the program's own creates, deletes and renames
// keep the listing current, so probing hundreds of names in one directory
// costs one scan. Host names without a code page 437 form are left out: they
// match no DOS name.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

class HostEncoding;
class HostFileSystem;

/// One host entry as the DOS view sees it.
struct FoldedEntry {
  std::string hostName;
  std::string dosName;  // the host name in code page 437
};

class FoldedDirectoryCache {
 public:
  FoldedDirectoryCache(HostFileSystem& host, const HostEncoding& encoding)
      : host_(host), encoding_(encoding) {}

  /// The entries of a host directory (sorted by folded name), or nullptr
  /// when it cannot be listed; `error` is then the negated errno.
  const std::multimap<std::string, FoldedEntry>* listing(const std::string& directory, int& error);
  /// The entry a DOS name stands for: one whose DOS name equals it exactly,
  /// else the first whose folded name equals its folded form; nullptr when
  /// there is none or the directory cannot be listed (`error` then < 0).
  const FoldedEntry* find(const std::string& directory, std::string_view dosName, int& error);
  /// Whether any entry of the directory folds to the folded DOS name.
  bool holdsFolded(const std::string& directory, std::string_view foldedName);

  /// Drops every kept listing: each directory is listed afresh when next
  /// needed (after the operator's wait, other programs may have changed them).
  void forget() { directories_.clear(); }

  /// The program created, or removed, an entry of the directory.
  void added(const std::string& directory, const std::string& hostName);
  void removed(const std::string& directory, const std::string& hostName);

 private:
  using Listing = std::multimap<std::string, FoldedEntry>;

  HostFileSystem& host_;
  const HostEncoding& encoding_;
  std::map<std::string, Listing> directories_;
};

}  // namespace tolvex
