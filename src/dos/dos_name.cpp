// DOS names: validity of a created name, path parts and wildcard matching.
#include "dos/dos_name.h"

#include "dos/dos_files.h"
#include "text/short_string.h"

namespace tolvex {

namespace {

constexpr std::size_t kMaxBaseLength = 8;
constexpr std::size_t kMaxExtensionLength = 3;
constexpr std::string_view kPunctuationAllowed = "!#$%&'()-@^_`{}~";

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDosNameCharacter(char c) {
  // The cast comes first because a plain char may be signed, and a byte such as 0x81 would then be
  // negative and fail the 0x80 test.
  auto byte = static_cast<unsigned char>(c);
  return isAsciiLetter(c) || (c >= '0' && c <= '9') || byte >= 0x80 ||
         kPunctuationAllowed.find(c) != std::string_view::npos;
}

bool isValidNamePart(std::string_view part, std::size_t maxLength) {
  // An empty part fails, so neither "A." nor ".TXT" passes as a name to create.
  if (part.empty() || part.size() > maxLength) return false;
  for (char c : part) {
    if (!isDosNameCharacter(c)) return false;
  }
  return true;
}

struct NameFields {
  std::string_view base;
  std::string_view extension;
};

// Splits at the last dot, since host names may hold several: "A.B.TXT" gives "A.B" and "TXT". The
// fields are views into the caller's text and must not outlive it.
NameFields splitName(std::string_view name) {
  if (name == "." || name == "..") return {name, {}};
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// One field of an 8.3-style match, both sides folded: the field is compared
// as if padded with blanks, which only "?" (and the "*" that fills the rest
// of the field with "?") may match.
bool matchesField(std::string_view pattern, std::string_view field) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Succeeds even on an empty field, which is how "*.*" matches "README". Pattern characters
    // after the "*" are not looked at.
    if (pattern[i] == '*') return true;
    if (pattern[i] == '?') continue;
    if (i >= field.size() || pattern[i] != field[i]) return false;
  }
  return field.size() <= pattern.size();
}

}  // namespace

bool isValidDosFileName(std::string_view name) {
  // Splitting at the first dot leaves a second one in the extension, where it is no allowed
  // character, so "A.B.C" is refused.
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return isValidNamePart(name, kMaxBaseLength);
  return isValidNamePart(name.substr(0, dot), kMaxBaseLength) &&
         isValidNamePart(name.substr(dot + 1), kMaxExtensionLength);
}

DosPath parseDosPath(std::string_view path) {
  DosPath parts;
  // The drive is taken off before the root test, so "C:FOO" is relative on drive C and "C:\FOO" is
  // absolute.
  if (path.size() >= 2 && path[1] == ':' && isAsciiLetter(path[0])) {
    parts.drive = static_cast<char>(upperCaseChar(static_cast<unsigned char>(path[0])));
    path.remove_prefix(2);
  }
  parts.absolute = !path.empty() && isSeparator(path.front());
  std::size_t begin = 0;
  while (begin < path.size()) {
    std::size_t end = begin;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    // Empty stretches are skipped, so a leading or doubled separator adds no component.
    if (end > begin) parts.components.emplace_back(path.substr(begin, end - begin));
    begin = end + 1;
  }
  // A bare "\" has no components and counts as absolute only. The first test also keeps back()
  // from being called on an empty path.
  parts.trailingSeparator = !parts.components.empty() && isSeparator(path.back());
  return parts;
}

std::string foldDosText(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(upperCaseChar(static_cast<unsigned char>(c)));
  return folded;
}

bool matchesDosPattern(std::string_view pattern, std::string_view name) {
  // Both folded temporaries live until the call returns, so the views passed on stay valid.
  return matchesFoldedDosPattern(foldDosText(pattern), foldDosText(name));
}

bool matchesFoldedDosPattern(std::string_view foldedPattern, std::string_view foldedName) {
  NameFields patternFields = splitName(foldedPattern);
  NameFields nameFields = splitName(foldedName);
  return matchesField(patternFields.base, nameFields.base) &&
         matchesField(patternFields.extension, nameFields.extension);
}

}  // namespace tolvex
