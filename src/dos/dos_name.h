// DOS names and paths as text: the parts of a DOS path, the wildcard match
// of a directory search, and folding to upper case for comparison.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

/// A DOS path taken apart: its drive letter (upper case), whether it starts
/// at the drive's root, its components ("." and ".." kept as written) and
/// whether it ends with a separator ("\" or "/").
struct DosPath {
  char drive = 0;  // 0 when the path names none
  bool absolute = false;
  std::vector<std::string> components;
  bool trailingSeparator = false;
};

/// Splits a DOS path (code page 437) into its parts.
DosPath parseDosPath(std::string_view path);

/// A code page 437 text with every character upper-cased by the code page
/// 437 table.
std::string foldDosText(std::string_view text);

/// Whether a name matches a DOS search pattern, both in code page 437 and
/// compared folded. The name part and the extension (after the last ".") are
/// matched field by field: "?" matches any one character or the end of the
/// field, "*" the rest of the field. A pattern without "." matches names
/// without an extension; "*.*" matches every name. "." and ".." are names
/// without an extension.
bool matchesDosPattern(std::string_view pattern, std::string_view name);
/// The same match for a pattern and a name already folded.
bool matchesFoldedDosPattern(std::string_view foldedPattern, std::string_view foldedName);

/// Whether a name may be created on DOS: 1 to 8 characters, optionally "."
/// and 1 to 3 more, each a letter, a digit, a byte 0x80-0xFF or one of
/// ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool isValidDosFileName(std::string_view name);

}  // namespace tolvex
