// The entry of tolvex: the program on the host (the locale's encoding, the
// process environment, the real file system and the controlling terminal),
// and the process ends with the exit code the run ends with.
#include <clocale>
#include <string>
#include <vector>

#include "convert/program.h"
#include "dos/host_file_system.h"
#include "dos/services.h"
#include "screen/console.h"
#include "screen/curses_terminal.h"
#include "screen/signals.h"
#include "screen/text_output.h"

namespace tolvex {
namespace {

/// Builds the run's services and console on the host and runs the program;
/// the exit code of the run.
int runFromHost(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  ignoreFileSizeSignal();
  const HostEncoding encoding = HostEncoding::fromLocale();
  PosixFileSystem host;
  Services services(host, Environment::fromProcess(), encoding);
  CursesTerminal terminal(services.environment, services.encoding, services.failures);
  HostStream standardOutput(1, encoding);
  HostStream standardError(2, encoding);
  Console console(services.failures, terminal, standardOutput);
  Program program(services, console, standardError);
  return program.run(std::vector<std::string>(argv + 1, argv + argc));
}

}  // namespace
}  // namespace tolvex

int main(int argc, char** argv) {
  return tolvex::runFromHost(argc, argv);
}
