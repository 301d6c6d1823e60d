// File steps that keep what is on disk recoverable at every moment.
//
// Each step either completes with its result flushed to disk or reports that
// it did not; none of them raises a failure for a refusal, so the caller can
// clean up and end the run with its own message.
#pragma once

#include "console/text/short_string.h"

namespace tolvex {

class DosFiles;

/// Copies a file whole to a new file (an existing target is emptied first)
/// and flushes the copy to disk; false when any step is refused or short, in
/// which case a target this call created is removed again.
bool copyFileFlushed(DosFiles& files, const ShortString& from, const ShortString& to);

/// Flushes an existing file's contents to disk; false when refused.
bool flushFileByName(DosFiles& files, const ShortString& name);

/// Whether an existing file may be replaced: DOS refuses to overwrite a
/// read-only file, so the file must open for writing (it is not changed).
bool mayReplace(DosFiles& files, const ShortString& name);

/// Removes a file when it exists.
void removeIfPresent(DosFiles& files, const ShortString& name);

}  // namespace tolvex
