/*
 * Walks up from the directory of the running binary until a folder holds a regular file with the
 * wanted name.
 */
#include "support/built_programs.h"

#include <filesystem>
#include <system_error>

namespace tolvex::test {

std::string builtProgram(const std::string& name) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return name;
  for (std::filesystem::path directory = self.parent_path(); !directory.empty();
       directory = directory.parent_path()) {
    const std::filesystem::path candidate = directory / name;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
    // The root's parent is the root itself, so an empty path would never come.
    if (directory == directory.root_path()) break;
  }
  return (self.parent_path().parent_path() / name).string();
}

}  // namespace tolvex::test
