// The files of a batch's JAM bases, looked at before anything is written.
//
// No file of a base may be, through a link or a second name, one of the
// files the run reads or keeps its record in (a Hudson file, SETUP.GE,
// AREAFILE.GE, the batch file), nor a file of another base of the batch, nor
// another file of its own base: a move into it would write into the other.
// One base reached under two paths (another drive letter, a link on the way
// to its directory) is one base, whose files are its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "formats/batch/converter_line.h"

namespace tolvex {

class HostEncoding;
class HostFileSystem;

/// The first file of the lines' bases that is another file as well, named
/// with it (host text); nothing when every file stands apart.
std::optional<std::string> entangledBaseFile(DosFiles& files, HostFileSystem& host,
                                             const HostEncoding& encoding,
                                             const std::vector<MoveLine>& lines,
                                             const std::vector<NamedFile>& keptApart);

}  // namespace tolvex
