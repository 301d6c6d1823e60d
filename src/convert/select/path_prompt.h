// The JAM base path prompt (F3): edits an area's JAM base path on the
// bottom row.
#pragma once

#include "convert/conversion.h"

namespace tolvex {

class Console;
class JamBaseNames;
struct Services;

/// The field starts with the area's path; what the operator enters is upper
/// cased and checked before it becomes the area's path. A path the area
/// already had (in any letter case) names the same DOS file and is taken as
/// it is. Any other path must obey the JAM base path rule, which completes it
/// to a full path: a directory (ending with "\") must exist, a JAM base name
/// must be claimed so that no other area gets it. A refused value comes back
/// into the field for the operator to mend; Esc leaves the area as it was.
void promptJamBasePath(Services& services, Console& console, JamBaseNames& names, HudsonArea& area);

}  // namespace tolvex
