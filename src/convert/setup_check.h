// The GEcho setup check: the first phase after the command line.
#pragma once

#include "convert/conversion.h"
#include "convert/gecho_files.h"
#include "convert/run_end.h"

namespace tolvex {

class Console;
struct Services;

/// Switches the console to the screen and texts to exact comparison,
/// completes and checks the JAM base directory given on the command line,
/// finds the GEcho directory (the current directory when it holds SETUP.GE,
/// else the variable GE), accepts only a SETUP.GE of revision 2 and opens
/// AREAFILE.GE for reading, into `open`, for the area reader. Every refusal
/// is the end of the run.
Result<GechoSetup> checkGechoSetup(Services& services, Console& console, GechoFiles& open,
                                   const ShortString& jamBasePath);

}  // namespace tolvex
