// The driver's own texts: banner, usage, closing hints.
#pragma once

#include "text/short_string.h"

namespace tolvex {

/// Banner line 1: the program, its purpose and its version.
ShortString bannerLine1();
/// Banner line 2: the copyright notice.
ShortString bannerLine2();
/// The usage text `tolvex --help` prints, lines joined by LF.
const char* usageText();

}  // namespace tolvex
