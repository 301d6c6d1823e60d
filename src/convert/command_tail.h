// The command tail: how the program's arguments become its one argument.
#pragma once

#include <string>
#include <vector>

#include "text/short_string.h"

namespace tolvex {

class HostEncoding;

/// The arguments joined by single blanks, as DOS hands a command tail over,
/// converted to code page 437. A character without a code page 437 code
/// becomes "?", which no DOS path may hold, so such an argument is refused as
/// a path rather than silently changed into another one.
ShortString commandTail(const std::vector<std::string>& arguments, const HostEncoding& encoding);

/// The JAM base path a command tail gives: trimmed at both ends, upper case,
/// its first 64 characters.
ShortString jamBasePathFromTail(const ShortString& tail);

/// `trimLeft` of `trimRight`: trailing blanks, then leading blanks and tabs.
ShortString trimBoth(const ShortString& text);

/// Whether a text is empty once trimmed.
bool isBlank(const ShortString& text);

}  // namespace tolvex
