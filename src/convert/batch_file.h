// RIDARUZU.BAT: its names and its content.
#pragma once

#include <optional>
#include <vector>

#include "convert/conversion.h"
#include "convert/run_end.h"
#include "convert/staged_files.h"
#include "dos/services.h"
#include "text/short_string.h"

namespace tolvex {

class Console;

/// The batch file in the current directory, the temporary name it is
/// written under, and the batch file of the earlier batches' lines that are
/// still to be carried out, with its temporary name.
inline constexpr char kBatchFileName[] = "RIDARUZU.BAT";
inline constexpr char kTemporaryBatchFileName[] = "RIDARUZU.$$$";
inline constexpr char kKeptBatchFileName[] = "RIDARUZU.BAK";
inline constexpr char kTemporaryKeptBatchFileName[] = "RIDARUZU.BK$";

/// When an area is tagged: holds the signals that would end or suspend the
/// run until the commit is complete, and writes the new batch file and that
/// of the earlier batches' lines still to be carried out under their
/// temporary names, into `staged`. The end of the run when one cannot be
/// written: "Unable to create ZUDAZORO.BAT" (exit 9), or that of a lock
/// refused (exit 8); the run's end removes the files staged.
std::optional<RunEnd> writeBatchFile(Services& services, Console& console, FileHandle areaFile,
                                     const Conversion& conversion, StagedFiles& staged);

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
