/*
 * Fills a line from a board and a path, stopping at the first that cannot be used.
 */
#include "move/hand_line.h"

#include "formats/gecho/jam_path_rule.h"

namespace tolvex {

bool readHandLine(DosFiles& files, std::string_view board, const ShortString& path, MoveLine& line,
                  std::string& reason) {
  line.lineNumber = 0;
  if (!readBoard(board, line.board)) {
    reason = "the board must be one of 1 to 200";
    return false;
  }
  // Completed before it is checked, so the limit on length applies to the full path.
  line.jamPath = completeJamPath(files, path);
  if (!isValidJamBasePath(line.jamPath)) {
    reason = "the JAM base path must be a DOS path of at most 50 characters ending in a base name";
    return false;
  }
  return true;
}

}  // namespace tolvex
