/*
 * Gives a test its own directory under the system's temporary directory and removes it when the
 * object goes. The constructor stores the path, and the other methods build theirs from it through
 * at(). A failure to make a directory throws, while cleaning up ignores errors and reading an
 * unreadable file gives an empty string.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tolvex::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "tolvex-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave read-only directories behind; make them removable first.
  // A link is never followed: what it points to may lie outside.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_symlink(ignored)) continue;
    // Done before the iterator advances, because advancing is what opens this directory.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string TempDir::at(const std::string& relative) const {
  return relative.empty() ? path_ : path_ + "/" + relative;
}

void TempDir::makeDirectory(const std::string& relative) const {
  fs::create_directories(at(relative));
}

void TempDir::writeFile(const std::string& relative, const std::string& bytes) const {
  fs::path target = at(relative);
  // Parents are made here, so tests can write nested files directly.
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::readFile(const std::string& relative) const {
  std::ifstream in(at(relative), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempDir::exists(const std::string& relative) const {
  return fs::exists(at(relative));
}

}  // namespace tolvex::test
