// The fatal exit and the services' failure handler: every error the program
// detects, and every failure of a service, ends the run here.
#include "console/screen/text_output.h"
#include "driver/program.h"

namespace tolvex {

void Program::fatalExit(const ShortString& message, int exitCode) {
  closeGechoFiles();
  // On a terminal the message must be readable in the shell afterwards, so
  // the terminal is given back before the message is written.
  console.giveTerminalBack();
  standardError_.write("\r\n");
  standardError_.write(message.view());
  throw ProgramExit{exitCode};
}

void Program::failureHandler(const Failure& failure) {
  fatalExit(failureMessage(failure), 254);
}

void Program::closeGechoFiles() {
  if (vars.setupFileOpen) {
    vars.setupFileOpen = false;
    services.files.fileClose(vars.setupFileHandle);
  }
  if (vars.areaFileOpen) {
    vars.areaFileOpen = false;
    services.files.fileClose(vars.areaFileHandle);
  }
}

}  // namespace tolvex
