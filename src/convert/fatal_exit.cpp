// The end of a run and the services' failure handler: every error the
// program detects, and every failure of a service, ends the run here.
#include "convert/program.h"
#include "screen/text_output.h"

namespace tolvex {

namespace {

// A service that fails while the run ends on a failure is not handled again:
// its failure ends the step of the end that met it, and the end goes on.
template <typename Step>
void endingStep(Step step) {
  try {
    step();
  } catch (const FailureWhileHandling&) {
  }
}

}  // namespace

int Program::endRun(const RunEnd& end) {
  endingStep([this] { closeRunFiles(); });
  // On a terminal the message must be readable in the shell afterwards, so
  // the terminal is given back before the message is written.
  endingStep([this] { console.giveTerminalBack(); });
  standardError_.write("\r\n");
  // Host names and file text in the message show as glyphs, never as
  // control bytes that would act on the terminal.
  standardError_.writeGlyphs(end.message.view());
  // The message is the run's last: on a terminal it ends with a line end so
  // that the shell's prompt starts on a line of its own, as on DOS.
  // Redirected, it keeps its bytes.
  if (standardError_.isTerminal()) standardError_.write("\r\n");
  return end.exitCode;
}

void Program::fatalExit(const ShortString& message, int exitCode) {
  throw ProgramExit{endRun({message, exitCode})};
}

void Program::failureHandler(const Failure& failure) {
  fatalExit(failureMessage(failure), convert_exit::kSystemFailure);
}

void Program::closeRunFiles() {
  for (Replacement* file : {&staged.newBatchFile, &staged.keptBatchFile, &staged.areaFileBackup}) {
    file->abandon(services.files);
  }
  if (gechoFiles.setupFileOpen) {
    gechoFiles.setupFileOpen = false;
    services.files.fileClose(gechoFiles.setupFile);
  }
  if (gechoFiles.areaFileOpen) {
    gechoFiles.areaFileOpen = false;
    services.files.fileClose(gechoFiles.areaFile);
  }
}

}  // namespace tolvex
