// The JAM base path prompt (F3): edits the current area's JAM base path on
// the bottom row.
//
// The field starts with the area's path; what the operator enters is upper
// cased and checked before it replaces the path in the area's display line.
// A path the area already had (in any letter case) names the same DOS file
// and is taken as it is. Any other path must obey the JAM base path rule,
// which completes it to a full path: a directory (ending with "\") must
// exist, a JAM base name must be claimed so that no other area gets it. A
// refused value comes back into the field for the operator to mend; Esc
// leaves the line as it was.
#include <optional>

#include "convert/area_entries.h"
#include "convert/program.h"
#include "formats/gecho/jam_path_rule.h"

namespace tolvex {
namespace {

constexpr int kPromptRow = 24;
constexpr char kLabel[] = "JAM BASE path/name : ";
// The field ends at column 78: a character in the last cell would scroll the
// screen.
constexpr int kFieldEndColumn = 78;
constexpr unsigned kPathLength = area_entry::kMaxJamBasePathLength;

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
PathCheck checkEnteredPath(Program& program, const ShortString& entered,
                           const ShortString& originalPath) {
  TextServices& text = program.services.text;
  DosFiles& files = program.services.files;
  const ShortString original = upperCase(originalPath);
  if (text.textEquals(entered, original)) return {entered};

  // Minutes may have passed since the areas were read: the typed path is
  // checked against the disks as they are now.
  program.lookAtDisksAfresh();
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
  if (path && (text.textEquals(*path, original) || program.claimJamBaseName(*path))) {
    return {path};
  }
  return {std::nullopt, "Filename not valid !"};
}

/// The display list with the JAM base path of one line replaced.
ListHandle displayListWithJamBasePath(Program& program, unsigned lineNumber,
                                      const ShortString& path) {
  StringLists& lists = program.services.lists;
  const ListHandle changed = lists.listCreate();
  const unsigned count = lists.listCount(program.vars.areaDisplayList);
  for (unsigned i = 1; i <= count; ++i) {
    const ShortString line = lists.listGet(program.vars.areaDisplayList, i);
    lists.listAppend(changed,
                     i == lineNumber ? withJamBasePath(program.services.text, line, path) : line);
  }
  return changed;
}

}  // namespace

void Program::promptJamBasePath() {
  const unsigned current = static_cast<unsigned>(vars.currentAreaIndex);
  const ShortString originalPath =
      jamBasePathOf(services.lists.listGet(vars.areaDisplayList, current));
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
    const PathCheck check = checkEnteredPath(*this, working, originalPath);
    if (check.accepted) {
      const ListHandle changed = displayListWithJamBasePath(*this, current, *check.accepted);
      services.lists.listRelease(vars.areaDisplayList);
      vars.areaDisplayList = changed;
      break;
    }
    promptAnyKey(check.refusal);
  }
  console.popRegion();
  console.hideCursor();
}

}  // namespace tolvex
