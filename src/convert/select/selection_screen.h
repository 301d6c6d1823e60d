// The selection screen: the framed list of Hudson areas and its keys.
#pragma once

#include <vector>

#include "convert/conversion.h"
#include "convert/select/pick_list_keys.h"

namespace tolvex {

class Console;
class JamBaseNames;
struct Services;

/// How the operator left the selection screen.
struct SelectionEnd {
  /// Enter: the tagged areas are to be converted; Esc leaves them.
  bool convert = false;
  /// Where the list stood (its current item 0 after Esc).
  PickListPosition position;
};

/// Runs the selection screen on the areas: the pick list handles the moving
/// keys and hands every other key back; the screen acts on Space (tag or
/// untag the current area and go to the next), F2 (invert every tag) and F3
/// (the JAM base path prompt for the current area) and calls the list
/// again, until Enter or Esc.
SelectionEnd runSelectionScreen(Services& services, Console& console, JamBaseNames& names,
                                std::vector<HudsonArea>& areas);

}  // namespace tolvex
