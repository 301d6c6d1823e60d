#include "convert/setup_check.h"

#include <cstdint>

#include "dos/services.h"
#include "formats/gecho/jam_path_rule.h"
#include "formats/gecho/setup_layout.h"
#include "screen/console.h"

namespace tolvex {

namespace {

/// The GEcho directory names a host directory and goes into no file; this
/// limit keeps every message built from it within the text limit.
constexpr unsigned kMaxGechoPathLength = 192;

bool endsWithBackslash(const TextServices& text, const ShortString& path) {
  return text.textEquals(rightPart(path, 1), "\\");
}

}  // namespace

Result<GechoSetup> checkGechoSetup(Services& services, Console& console, GechoFiles& open,
                                   const ShortString& jamBasePath) {
  TextServices& text = services.text;
  DosFiles& files = services.files;
  console.useDirectScreen();
  text.setExactComparison(true);

  GechoSetup setup;
  // C: becomes C:\, the drive's root, before the path is completed; the
  // completed path is what GEcho and the converter will resolve.
  ShortString jamBase = withBackslashes(jamBasePath);
  if (!endsWithBackslash(text, jamBase)) jamBase = text.concatenate(jamBase, "\\");
  jamBase = completeJamPath(files, jamBase);
  const RunEnd invalidJamBase{"Invalid BASE JAM path", convert_exit::kInvalidJamBasePath};
  if (!isValidJamBaseDirectory(jamBase)) return invalidJamBase;
  setup.jamBaseDirectory = jamBase;
  if (!files.findFirstFile(text.concatenate(jamBase, "*.*"), attribute::kAll)) {
    return invalidJamBase;
  }

  ShortString gecho;
  if (files.fileExists(setup_layout::kSetupFileName)) {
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
  setup.gechoDirectory = leftPart(gecho, kMaxGechoPathLength);
  const ShortString setupName =
      text.concatenate(setup.gechoDirectory, setup_layout::kSetupFileName);
  if (!nameable || !files.fileOpen(setupName, readOnly, open.setupFile)) {
    return RunEnd{text.concatenate("Path to GEcho not found or unable to open ", setupName),
                  convert_exit::kGechoNotFound};
  }
  open.setupFileOpen = true;

  unsigned char revisionBytes[2] = {0, 0};
  if (files.fileRead(open.setupFile, revisionBytes, 2) < 2) {
    return RunEnd{text.concatenate("Read error in ", setupName), convert_exit::kSetupUnreadable};
  }
  const std::uint16_t revision = wordAt(revisionBytes, 0);
  if (revision != setup_layout::kKnownRevision) {
    return RunEnd{text.concatenate(
                      text.concatenate("Incorrect GEcho revision (", numberToText(revision)), ")"),
                  convert_exit::kUnknownRevision};
  }
  files.fileClose(open.setupFile);
  open.setupFileOpen = false;

  const ShortString areaFileName =
      text.concatenate(setup.gechoDirectory, area_layout::kAreaFileName);
  if (!files.fileOpen(areaFileName, readOnly, open.areaFile)) {
    return RunEnd{text.concatenate("Unable to open ", areaFileName),
                  convert_exit::kAreaFileUnopened};
  }
  open.areaFileOpen = true;
  return setup;
}

}  // namespace tolvex
