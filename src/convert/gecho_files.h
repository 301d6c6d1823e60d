// The GEcho files a run holds open: SETUP.GE while the setup check reads
// it, AREAFILE.GE from the setup check to the end of the reading and again
// from the update to the commit. Whatever ends the run closes what is open.
#pragma once

#include "dos/dos_files.h"

namespace tolvex {

struct GechoFiles {
  bool setupFileOpen = false;
  FileHandle setupFile = 0;
  bool areaFileOpen = false;
  FileHandle areaFile = 0;
};

}  // namespace tolvex
