#include "convert/texts.h"

#include <string>

#include "version.h"

namespace tolvex {

ShortString bannerLine1() {
  return ShortString(std::string("tolvex - GEcho hudson messagebase to JAM converter  Version ") +
                     kVersionText);
}

ShortString bannerLine2() {
  return "Copyright (C) 2026 the tolvex authors. All rights reserved.";
}

const char* usageText() {
  return "Usage: tolvex <JAM BASE PATH>\n"
         "       tolvex --help | --version\n"
         "\n"
         "Converts GEcho's Hudson message areas to JAM. Start it in the GEcho directory\n"
         "(the one holding SETUP.GE), or set GE to that directory. The JAM BASE PATH is\n"
         "the DOS directory that receives the new JAM bases.\n"
         "\n"
         "The shell eats backslashes, so quote the path or use slashes:\n"
         "  tolvex 'C:\\FIDO\\JAM'      tolvex c:/fido/jam\n"
         "\n"
         "DOS drive letters: TOLVEX_DRIVE_<L>=<host directory> maps drive L; a letter\n"
         "without a mapping stands for the host root, so C:\\HOME\\FIDO is /home/fido.\n"
         "\n"
         "Keys: Space tag/untag, F2 invert all tags, F3 change the JAM base path,\n"
         "Enter convert the tagged areas, Esc leave without changes.\n"
         "See tolvex(1) for the files written and the exit codes.\n";
}

}  // namespace tolvex
