// The commit of a conversion: the step after which the tagged areas are JAM
// areas.
#pragma once

#include <optional>

#include "convert/conversion.h"
#include "convert/gecho_files.h"
#include "convert/run_end.h"
#include "convert/staged_files.h"
#include "dos/services.h"

namespace tolvex {

class Console;

/// When an area is tagged: stages the backup of AREAFILE.GE (open in
/// `gechoFiles`), checks the file once more, gives the staged files their
/// names and rewrites the tagged records. The end of the run when the backup
/// cannot be made, the file changed or the rewrite found it replaced; a
/// refusal once the names change is a failure of the file service.
std::optional<RunEnd> commitConversion(Services& services, Console& console, GechoFiles& gechoFiles,
                                       const Conversion& conversion, StagedFiles& staged);

}  // namespace tolvex
