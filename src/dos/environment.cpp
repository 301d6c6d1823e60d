// The process environment, read the way DOS programs read theirs.
#include "dos/environment.h"

#include <unistd.h>

#include <string_view>

#include "text/code_page.h"

extern char** environ;

namespace tolvex {

namespace {

// The name of an entry or a request by DOS rules: leading blanks skipped,
// ended by "=", a blank or the end, a to z taken as A to Z.
std::string dosVariableName(std::string_view text) {
  std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  std::size_t end = text.find_first_of("= ", begin);
  std::string name(text.substr(begin, end == std::string_view::npos ? text.npos : end - begin));
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

}  // namespace

Environment Environment::fromProcess() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    entries.emplace_back(*entry);
  }
  return Environment(std::move(entries));
}

ShortString Environment::environmentValue(const ShortString& name,
                                          const HostEncoding& encoding) const {
  std::string wanted = dosVariableName(name.view());
  if (wanted.empty()) return {};
  for (const std::string& entry : entries_) {
    std::size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    std::optional<std::string> entryName =
        encoding.toDos(std::string_view(entry).substr(0, equals));
    if (!entryName || dosVariableName(*entryName) != wanted) continue;
    return ShortString(encoding.toDosMarkingUnknown(std::string_view(entry).substr(equals + 1)));
  }
  return {};
}

std::string Environment::hostValue(const std::string& name) const {
  for (const std::string& entry : entries_) {
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
        entry[name.size()] == '=') {
      return entry.substr(name.size() + 1);
    }
  }
  return {};
}

bool Environment::isSet(const std::string& name) const {
  for (const std::string& entry : entries_) {
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
        entry[name.size()] == '=') {
      return true;
    }
  }
  return false;
}

}  // namespace tolvex
