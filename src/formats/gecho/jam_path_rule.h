// The one rule every JAM base path obeys.
//
// A JAM base path goes into the 51-byte path field of AREAFILE.GE, is read
// by GEcho and the converter from other directories than this program's, and
// stands on a batch command line as one argument. So it is a full DOS path
// (drive letter, ":", "\", the path from the drive's root), at most 50
// characters, made only of characters that both a DOS path and a batch
// argument carry, with "." only inside directory names, and it ends in a base
// name of 1 to 8 characters without ".", to which the converter adds the JAM
// extensions. No name in it is one of DOS's device names (NUL, CON, COM1 ...). A directory ending
// with "\" obeys the same rule for its directory part.
#pragma once

#include "text/short_string.h"

namespace tolvex {

class DosFiles;

namespace jam_path {
/// The path field holds 51 bytes with the path's NUL.
inline constexpr unsigned kMaxPathLength = 50;
/// A JAM base directory of this length, "\" included, leaves room for an
/// 8-character base name within the path field.
inline constexpr unsigned kMaxBaseDirectoryLength = 42;
inline constexpr unsigned kMaxBaseNameLength = 8;
}  // namespace jam_path

/// The path with every "/" as "\" (DOS reads both as separators; a batch
/// line would read "/" as a switch).
ShortString withBackslashes(const ShortString& path);

/// The path with "/" as "\", completed with the current drive and directory
/// and with "." and ".." resolved, as TRUENAME would, and upper-cased.
ShortString completeJamPath(DosFiles& files, const ShortString& path);

/// Whether a character may stand in a name of a JAM base path: a letter, a
/// digit, a byte 0x80 to 0xFF or one of ! # $ ' ( ) - @ _ ` { } ~.
bool isJamPathCharacter(unsigned char c);

/// Whether a full JAM base path (directory and base name) obeys the rule.
bool isValidJamBasePath(const ShortString& path);

/// Whether a full directory path ending with "\" obeys the rule for its
/// directory part (at most 50 characters).
bool isValidJamDirectoryPath(const ShortString& directory);

/// Whether a full JAM base directory ending with "\" can hold the JAM bases
/// of every area: the directory rule within 42 characters.
bool isValidJamBaseDirectory(const ShortString& directory);

}  // namespace tolvex
