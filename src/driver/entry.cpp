// The program on the host: the locale's encoding, the process environment,
// the real file system and the controlling terminal.
#include "driver/entry.h"

#include <clocale>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/curses_terminal.h"
#include "console/host_file_system.h"
#include "console/services.h"
#include "console/text_output.h"
#include "driver/program.h"

namespace tolvex {

int runFromHost(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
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
