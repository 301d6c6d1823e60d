// The content of RIDARUZU.BAT.
#pragma once

#include "console/text/short_string.h"
#include "console/text/string_list.h"

namespace tolvex {

class TextFiles;
class TextServices;

/// Writes the whole batch file for the converter lines of `batchLines` into
/// a new file `name`: "@ECHO OFF", the version and copyright comments, an
/// empty line, the lines, an empty line and the eof comment, CR LF between
/// lines and none after the last. False when the file cannot be created or a
/// write-out is refused or short.
bool writeBatchContent(TextFiles& textFiles, TextServices& text, StringLists& lists,
                       ListHandle batchLines, const ShortString& name);

}  // namespace tolvex
