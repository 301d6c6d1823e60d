// A converter line given by hand on tolvex-move's command line.
#pragma once

#include <string>
#include <string_view>

#include "formats/batch/converter_line.h"
#include "text/short_string.h"

namespace tolvex {

class DosFiles;

/// A line given by hand: the board as text and a JAM base path (code page
/// 437), completed against the current drive and directory; false, with
/// `reason`, when either cannot be used.
bool readHandLine(DosFiles& files, std::string_view board, const ShortString& path, MoveLine& line,
                  std::string& reason);

}  // namespace tolvex
