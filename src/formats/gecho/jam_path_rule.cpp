// The JAM base path rule, checked component by component on a full path.
#include "formats/gecho/jam_path_rule.h"

#include <string>
#include <string_view>

#include "dos/dos_files.h"

namespace tolvex {

namespace {

// "." is missing here because isNameOf decides on it by the kind of name; ":" and "\" are missing
// too, so neither can stand inside a name.
constexpr std::string_view kPunctuation = "!#$'()-@_`{}~";
// "X:\" before the first component.
constexpr std::size_t kRootLength = 3;

// The ranges are spelled out so that the answer does not depend on the locale, which runFromHost
// sets from the environment.
bool isAsciiLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool hasDriveAndRoot(std::string_view path) {
  return path.size() >= kRootLength && isAsciiLetter(static_cast<unsigned char>(path[0])) &&
         path[1] == ':' && path[2] == '\\';
}

// The names DOS gives its devices, in every directory and with any
// extension: a JAM base NUL would send the converter's messages nowhere.
bool isDeviceName(std::string_view name) {
  static constexpr std::string_view kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "COM1",
                                                  "COM2", "COM3", "COM4", "COM5", "COM6",   "COM7",
                                                  "COM8", "COM9", "LPT1", "LPT2", "LPT3",   "LPT4",
                                                  "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
  // The stem ends at the first ".", so "nul.a.b" is compared as "NUL". Only a whole stem counts:
  // "CONSOLE" and "COM10" are ordinary names.
  const ShortString stem = upperCase(ShortString(name.substr(0, name.find('.'))));
  for (std::string_view device : kDevices) {
    if (stem.view() == device) return true;
  }
  return false;
}

bool isNameOf(std::string_view name, bool dotsInside) {
  if (name.empty() || isDeviceName(name)) return false;
  for (const char c : name) {
    const auto code = static_cast<unsigned char>(c);
    if (isJamPathCharacter(code)) continue;
    if (code == '.' && dotsInside) continue;
    return false;
  }
  // A "." at either end is refused, which also rules out "." and ".." as components. The name is
  // known not to be empty here, so front and back exist.
  return name.front() != '.' && name.back() != '.';
}

bool isDirectoryName(std::string_view name) {
  return isNameOf(name, true);
}

bool isBaseName(std::string_view name) {
  return name.size() <= jam_path::kMaxBaseNameLength && isNameOf(name, false);
}

// Every "\"-ended component after the root is a directory name.
bool hasDirectoryNames(std::string_view directories) {
  // An empty text passes, which makes the root "C:\" a valid directory. A doubled "\" yields an
  // empty name and fails, and so does a last component without its "\".
  while (!directories.empty()) {
    const std::size_t end = directories.find('\\');
    if (end == std::string_view::npos || !isDirectoryName(directories.substr(0, end))) {
      return false;
    }
    directories.remove_prefix(end + 1);
  }
  return true;
}

// hasDriveAndRoot must come before back and substr, since it ensures the three characters they
// rely on.
bool isValidDirectoryWithin(const ShortString& directory, unsigned maxLength) {
  const std::string_view path = directory.view();
  return path.size() <= maxLength && hasDriveAndRoot(path) && path.back() == '\\' &&
         hasDirectoryNames(path.substr(kRootLength));
}

}  // namespace

ShortString withBackslashes(const ShortString& path) {
  std::string text = path.str();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return ShortString(text);
}

// The slashes are turned before the completion, so that it sees one kind of separator; the
// upper-casing comes last, so that it also covers the parts the completion adds.
ShortString completeJamPath(DosFiles& files, const ShortString& path) {
  // A full path too goes through the completion, which resolves "." and ".."
  // as TRUENAME does.
  return upperCase(files.fullPath(withBackslashes(path)));
}

bool isJamPathCharacter(unsigned char c) {
  return isAsciiLetter(c) || (c >= '0' && c <= '9') || c >= 0x80 ||
         kPunctuation.find(static_cast<char>(c)) != std::string_view::npos;
}

// The path is split after its last "\", which stays with the directory because the directory check
// demands it: "C:\JAM\AREA1" gives "C:\JAM\" and "AREA1". "C:\JAM\" alone fails on its empty base
// name.
bool isValidJamBasePath(const ShortString& path) {
  const std::string_view text = path.view();
  const std::size_t lastSeparator = text.rfind('\\');
  if (text.size() > jam_path::kMaxPathLength || lastSeparator == std::string_view::npos) {
    return false;
  }
  const ShortString directory(text.substr(0, lastSeparator + 1));
  return isValidDirectoryWithin(directory, jam_path::kMaxPathLength) &&
         isBaseName(text.substr(lastSeparator + 1));
}

bool isValidJamDirectoryPath(const ShortString& directory) {
  return isValidDirectoryWithin(directory, jam_path::kMaxPathLength);
}

// The 42 characters allowed here and a base name of 8 make exactly the 50 that isValidJamBasePath
// accepts.
bool isValidJamBaseDirectory(const ShortString& directory) {
  return isValidDirectoryWithin(directory, jam_path::kMaxBaseDirectoryLength);
}

}  // namespace tolvex
