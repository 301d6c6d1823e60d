#include "convert/select/path_prompt.h"

#include <optional>

#include "convert/area_line.h"
#include "convert/jam_base_names.h"
#include "convert/prompt_line.h"
#include "dos/services.h"
#include "formats/gecho/jam_path_rule.h"
#include "screen/console.h"

namespace tolvex {
namespace {

constexpr int kPromptRow = 24;
constexpr char kLabel[] = "JAM BASE path/name : ";
// The field ends at column 78: a character in the last cell would scroll the
// screen.
constexpr int kFieldEndColumn = 78;
constexpr unsigned kPathLength = area_line::kMaxJamBasePathLength;

bool endsWithBackslash(const ShortString& path) {
  return !path.empty() && path.at(path.length()) == '\\';
}

/// The entered value completed to a full path, when it obeys the JAM base
/// path rule: the rule of a directory part for a directory, otherwise that of
/// a whole JAM base path.
std::optional<ShortString> completedByRule(DosFiles& files, const ShortString& entered,
                                           bool directory) {
  const ShortString path = completeJamPath(files, entered);
  if (!(directory ? isValidJamDirectoryPath(path) : isValidJamBasePath(path))) return std::nullopt;
  return path;
}

/// The outcome of checking an entered value: the path to store, or the
/// refusal to show.
struct PathCheck {
  std::optional<ShortString> accepted;
  const char* refusal = nullptr;
};

/// Checks an entered value (upper case, no trailing blanks) against the
/// area's original path. A directory is accepted when it exists and is not
/// recorded as handed out, since it names no JAM base of its own; a JAM base
/// path is accepted when it can be claimed.
PathCheck checkEnteredPath(Services& services, JamBaseNames& names, const ShortString& entered,
                           const ShortString& originalPath) {
  TextServices& text = services.text;
  DosFiles& files = services.files;
  const ShortString original = upperCase(originalPath);
  if (text.textEquals(entered, original)) return {entered};

  // Minutes may have passed since the areas were read: the typed path is
  // checked against the disks as they are now.
  names.lookAtDisksAfresh();
  // "/" is a separator as "\" is, also at the end of a directory.
  if (endsWithBackslash(withBackslashes(entered))) {
    const std::optional<ShortString> directory = completedByRule(files, entered, true);
    if (directory && (text.textEquals(*directory, original) ||
                      files.findFirstFile(text.concatenate(*directory, "*.*"), attribute::kAll))) {
      return {directory};
    }
    return {std::nullopt, "Pathname not valid !"};
  }
  const std::optional<ShortString> path = completedByRule(files, entered, false);
  if (path && (text.textEquals(*path, original) || names.claim(*path))) {
    return {path};
  }
  return {std::nullopt, "Filename not valid !"};
}

}  // namespace

void promptJamBasePath(Services& services, Console& console, JamBaseNames& names,
                       HudsonArea& area) {
  const ShortString originalPath = area.jamBasePath;
  ShortString working = originalPath;

  console.pushRegion(kPromptRow, 0, kPromptRow, 79);
  console.showCursor();
  for (;;) {
    console.moveCursor(kPromptRow, 0);
    console.writeText(kLabel);
    const int fieldColumn = console.cursorColumn();
    console.currentColour = console.enhancedColour;
    console.writeText(kFieldEndColumn + 1 - fieldColumn, "");
    console.moveCursor(kPromptRow, fieldColumn);
    console.stuffText(trimRight(working));
    console.stuffKey(key::kHome);
    const std::optional<ShortString> entered = console.readLine(kPathLength, kFieldEndColumn);
    console.currentColour = colourOf(ColourRole::plain);
    if (!entered) break;

    working = upperCase(trimRight(*entered));
    const PathCheck check = checkEnteredPath(services, names, working, originalPath);
    if (check.accepted) {
      area.jamBasePath = *check.accepted;
      break;
    }
    promptAnyKey(console, check.refusal);
  }
  console.popRegion();
  console.hideCursor();
}

}  // namespace tolvex
