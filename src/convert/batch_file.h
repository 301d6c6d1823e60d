// RIDARUZU.BAT: its names and its content.
#pragma once

#include "console/text/short_string.h"
#include "console/text/string_list.h"

namespace tolvex {

class Program;
class TextFiles;
class TextServices;

/// The batch file in the current directory, the temporary name it is
/// written under and the name an earlier batch file is kept under.
inline constexpr char kBatchFileName[] = "RIDARUZU.BAT";
inline constexpr char kTemporaryBatchFileName[] = "RIDARUZU.$$$";
inline constexpr char kKeptBatchFileName[] = "RIDARUZU.BAK";

/// Removes the run's temporary batch file and ends the run with "Unable to
/// create ZUDAZORO.BAT" and exit code 9.
[[noreturn]] void endUnableToCreateBatchFile(Program& program);

/// Writes the whole batch file for the converter lines of `batchLines` into
/// a new file `name`: "@ECHO OFF", the version and copyright comments, an
/// empty line, the lines, an empty line and the eof comment, CR LF between
/// lines and none after the last. False when the file cannot be created or a
/// write-out is refused or short.
bool writeBatchContent(TextFiles& textFiles, TextServices& text, StringLists& lists,
                       ListHandle batchLines, const ShortString& name);

}  // namespace tolvex
