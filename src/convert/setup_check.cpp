// The GEcho setup check: the first phase after the command line.
//
// It switches the console to the screen and texts to exact comparison,
// completes and checks the JAM base directory, finds the GEcho directory
// (the current directory when it holds SETUP.GE, else the variable GE),
// accepts only a SETUP.GE of revision 2, opens AREAFILE.GE for reading and
// creates the run's four lists. Every refusal ends the run.
#include <cstdint>

#include "convert/program.h"
#include "formats/gecho/jam_path_rule.h"

namespace tolvex {

namespace {

constexpr std::uint16_t kAcceptedRevision = 2;
/// `gechoPath` names a host directory and goes into no file; this limit keeps
/// every message built from it within the text limit.
constexpr unsigned kMaxGechoPathLength = 192;

bool endsWithBackslash(const TextServices& text, const ShortString& path) {
  return text.textEquals(rightPart(path, 1), "\\");
}

}  // namespace

void Program::checkGechoSetup() {
  TextServices& text = services.text;
  DosFiles& files = services.files;
  console.useDirectScreen();
  text.setExactComparison(true);

  // C: becomes C:\, the drive's root, before the path is completed; the
  // completed path is what GEcho and the converter will resolve.
  ShortString jamBase = withBackslashes(vars.jamBasePath);
  if (!endsWithBackslash(text, jamBase)) jamBase = text.concatenate(jamBase, "\\");
  jamBase = completeJamPath(files, jamBase);
  if (!isValidJamBaseDirectory(jamBase)) fatalExit("Invalid BASE JAM path", 1);
  vars.jamBasePath = jamBase;
  if (!files.findFirstFile(text.concatenate(vars.jamBasePath, "*.*"), attribute::kAll)) {
    fatalExit("Invalid BASE JAM path", 1);
  }

  ShortString gecho;
  if (files.fileExists("SETUP.GE")) {
    gecho = files.currentDirectory(0);
  } else {
    gecho = services.environmentValue("GE");
    const unsigned blank = findFirst(" ", gecho);
    if (blank != 0) gecho = leftPart(gecho, blank - 1);
  }
  bool nameable = textLength(gecho) <= kMaxGechoPathLength;
  if (nameable && !endsWithBackslash(text, gecho)) gecho = text.concatenate(gecho, "\\");
  // A directory name without a code page 437 form reads as "?", which no
  // DOS name holds: such a directory cannot be named.
  nameable = nameable && textLength(gecho) <= kMaxGechoPathLength && findFirst("?", gecho) == 0;
  vars.gechoPath = leftPart(gecho, kMaxGechoPathLength);
  const ShortString setupName = text.concatenate(vars.gechoPath, "SETUP.GE");
  if (!nameable || !files.fileOpen(setupName, readOnly, vars.setupFileHandle)) {
    fatalExit(text.concatenate("Path to GEcho not found or unable to open ", setupName), 2);
  }
  vars.setupFileOpen = true;

  unsigned char revisionBytes[2] = {0, 0};
  if (files.fileRead(vars.setupFileHandle, revisionBytes, 2) < 2) {
    fatalExit(text.concatenate("Read error in ", setupName), 3);
  }
  const std::uint16_t revision = wordAt(revisionBytes, 0);
  if (revision != kAcceptedRevision) {
    fatalExit(text.concatenate(
                  text.concatenate("Incorrect GEcho revision (", numberToText(revision)), ")"),
              4);
  }
  files.fileClose(vars.setupFileHandle);
  vars.setupFileOpen = false;

  const ShortString areaFileName = text.concatenate(vars.gechoPath, area_layout::kAreaFileName);
  if (!files.fileOpen(areaFileName, readOnly, vars.areaFileHandle)) {
    fatalExit(text.concatenate("Unable to open ", areaFileName), 5);
  }
  vars.areaFileOpen = true;

  vars.areaDisplayList = services.lists.listCreate();
  vars.areaInfoList = services.lists.listCreate();
  vars.uniqueNameList = services.lists.listCreate();
  vars.batchLineList = services.lists.listCreate();
}

}  // namespace tolvex
