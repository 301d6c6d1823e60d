// The program on the host: locale, real terminal, real file system.
#pragma once

namespace tolvex {

/// Builds the run's services and console on the host and runs the program;
/// the exit code of the run.
int runFromHost(int argc, char** argv);

}  // namespace tolvex
