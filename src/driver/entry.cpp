// The program on the host: the locale's encoding, the process environment,
// the real file system and the controlling terminal.
#include "driver/entry.h"

#include <clocale>
#include <string>
#include <vector>

#include "console/dos/host_file_system.h"
#include "console/screen/console.h"
#include "console/screen/curses_terminal.h"
#include "console/screen/signals.h"
#include "console/screen/text_output.h"
#include "console/services.h"
#include "driver/program.h"

namespace tolvex {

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

}  // namespace tolvex
