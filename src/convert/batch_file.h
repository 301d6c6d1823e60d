// RIDARUZU.BAT: its names and its content.
#pragma once

#include <vector>

#include "convert/conversion.h"
#include "text/short_string.h"

namespace tolvex {

class Program;
class TextFiles;
struct TextFile;
class TextServices;

/// The batch file in the current directory, the temporary name it is
/// written under, and the batch file of the earlier batches' lines that are
/// still to be carried out, with its temporary name.
inline constexpr char kBatchFileName[] = "RIDARUZU.BAT";
inline constexpr char kTemporaryBatchFileName[] = "RIDARUZU.$$$";
inline constexpr char kKeptBatchFileName[] = "RIDARUZU.BAK";
inline constexpr char kTemporaryKeptBatchFileName[] = "RIDARUZU.BK$";

/// Ends the run with "Unable to create ZUDAZORO.BAT" and exit code 9 (the
/// fatal exit removes the run's temporary files).
[[noreturn]] void endUnableToCreateBatchFile(Program& program);

/// The converter lines of the tagged areas, in the areas' order.
std::vector<ShortString> converterLines(const Conversion& conversion);

/// Writes the whole batch file for converter lines into an open text file
/// and closes it: "@ECHO OFF", the version and copyright comments, an empty
/// line, the lines, an empty line and the eof comment, CR LF between lines
/// and none after the last. False when a write-out (or, with
/// `kFlushAtClose`, the flush) is refused or short.
bool writeBatchContent(TextFiles& textFiles, TextServices& text,
                       const std::vector<ShortString>& lines, TextFile& file);

}  // namespace tolvex
