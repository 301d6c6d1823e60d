// The sample GEcho setup as a sysop migrates it: written by gecho-sample,
// every area converted by tolvex on a terminal, for the tests of the whole
// migration.
#pragma once

#include <string>

#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace tolvex::test {

/// How long a program of the migration may take on a busy machine.
inline constexpr std::chrono::seconds kMigrationTimeout{30};

/// Waits until a program on a terminal ends, which must be by exit().
ProgramEnd runOnTerminal(PtyHarness& terminal);

/// Writes the sample setup into a directory that plays drive C:.
void writeSampleSetup(const TempDir& drive);

/// Tags every area of the sample and converts them with tolvex on a
/// terminal, JAM bases in C:\FIDO\JAM; the batch file it writes.
std::string convertEverySampleArea(const TempDir& drive);

}  // namespace tolvex::test
