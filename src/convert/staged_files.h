// The files a conversion makes under temporary names until its commit gives
// them their names.
#pragma once

#include "convert/safe_replace.h"

namespace tolvex {

/// The new batch file, the batch file of the earlier batches' lines still to
/// be carried out and the backup of AREAFILE.GE. An end of the run before
/// the commit removes them.
struct StagedFiles {
  Replacement newBatchFile;
  Replacement keptBatchFile;
  Replacement areaFileBackup;
  /// The converter lines of earlier batch files that the new RIDARUZU.BAK
  /// holds, still to be carried out.
  unsigned pendingEarlierLines = 0;
};

}  // namespace tolvex
