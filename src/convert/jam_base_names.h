// Helpers of the unique JAM base names (Program::makeUniqueJamBaseName and
// Program::claimJamBaseName).
#pragma once

#include <string>

#include "text/short_string.h"

namespace tolvex {

/// The base name derived from an area tag: with a ".", at most 5 characters
/// before the first one and up to 3 after it; otherwise the first 8
/// characters. Letter case and every character stay as in the tag.
ShortString jamBaseNameStem(const ShortString& tag);

/// The form under which two paths count as the same DOS file: upper case by
/// the code page 437 table, without trailing blanks.
std::string takenPathKey(const ShortString& path);

}  // namespace tolvex
