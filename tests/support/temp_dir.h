// A temporary host directory for one test, removed with everything in it.
#pragma once

#include <string>

namespace tolvex::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The directory's absolute host path (no trailing slash).
  const std::string& path() const { return path_; }
  /// The absolute host path of a name inside it ("" gives the directory).
  std::string at(const std::string& relative) const;

  /// Creates directories (with parents) and files as bytes.
  void makeDirectory(const std::string& relative) const;
  void writeFile(const std::string& relative, const std::string& bytes) const;
  /// The bytes of a file; empty when it cannot be read.
  std::string readFile(const std::string& relative) const;
  bool exists(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace tolvex::test
