// The converter lines of earlier batch files that are not carried out yet.
//
// RIDARUZU.BAT is the only record of its areas' Hudson boards until its
// lines are carried out, and a sysop may convert some areas, then more,
// before carrying out any batch. The new RIDARUZU.BAT holds this run's lines
// alone, as the converter expects them; the lines of the earlier batch files
// that are still to be carried out go into RIDARUZU.BAK, a batch file of the
// same form: those of the earlier RIDARUZU.BAK first, then those of the
// earlier RIDARUZU.BAT, each once, without the lines that tolvex-move's
// record of what is done (TOLVMOVE.LOG beside them) shows done and without
// those that the new batch file holds itself. So no line is dropped before
// it is carried out, and RIDARUZU.BAT and RIDARUZU.BAK never hold one line
// twice; a line the DOS converter carried out leaves no record, and stays in
// RIDARUZU.BAK, which the closing hint says.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/short_string.h"

namespace tolvex {

/// The texts of the earlier batch files and of the record of what is done,
/// as they were read ("" for a file that is not there).
struct EarlierBatchTexts {
  std::string keptBatch;
  std::string batch;
  std::string doneRecord;
};

/// The converter lines of the earlier batch files still to be carried out,
/// in their order, as RIDARUZU.BAK holds them: a line that can be carried
/// out in the form tolvex writes it, any other line whose first word names
/// the converter as it stands.
std::vector<ShortString> pendingEarlierLines(const EarlierBatchTexts& earlier,
                                             const std::vector<ShortString>& newLines);

}  // namespace tolvex
