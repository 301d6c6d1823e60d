// The main sequence: banner, argument, the phases in their fixed order, the
// restored screen and the closing hints, and the common exit path every end
// of the run goes through.
#include <new>
#include <string>

#include "convert/command_tail.h"
#include "convert/program.h"
#include "convert/texts.h"
#include "screen/text_output.h"

namespace tolvex {

namespace {

constexpr char kSyntaxMessage[] = "Syntax: tolvex <JAM BASE PATH>";

}  // namespace

Program::Program(Services& runServices, Console& runConsole, TextOutput& standardError)
    : services(runServices), console(runConsole), standardError_(standardError) {}

int Program::run(const std::vector<std::string>& arguments) {
  int exitCode = 0;
  try {
    mainSequence(arguments);
  } catch (const ProgramExit& exit) {
    exitCode = exit.exitCode;
  } catch (const std::bad_alloc&) {
    exitCode = endAfterUnexpected(failureText(failure::kNotEnoughMemory));
  }
  commonExit();
  return exitCode;
}

int Program::endAfterUnexpected(const ShortString& message) {
  try {
    fatalExit(message, 254);
  } catch (const ProgramExit& exit) {
    return exit.exitCode;
  }
}

void Program::mainSequence(const std::vector<std::string>& arguments) {
  // The cursor shape of start-up is the terminal's own; the console keeps it
  // until the program sets another, and the common exit path restores it.
  services.failures.install([this](const Failure& failure) { failureHandler(failure); });
  console.useStandardOutput();

  ShortString tail = commandTail(arguments, services.encoding);
  if (tail == ShortString("--help") || tail == ShortString("--version")) {
    showHelpOrVersion(tail);
    return;
  }

  console.writeText(bannerLine1());
  console.newLine();
  console.writeText(bannerLine2());
  console.newLine();
  const int startRow = console.cursorRow();
  SavedRegion savedScreen = console.saveRegion(0, 0, 24, 79);

  vars.jamBasePath = jamBasePathFromTail(tail);
  if (isBlank(tail)) fatalExit(kSyntaxMessage, 0);

  checkGechoSetup();
  readHudsonAreas();
  runSelectionScreen();
  if (console.lastKey != key::kEsc) {
    updateAreaFile();
    writeBatchFile();
    commitConversion();
  }

  releaseLists();
  console.currentColour = colourOf(ColourRole::plain);
  console.restoreRegion(savedScreen);
  // Leaving full-screen output gives the operator's terminal back as it was
  // before the run: that is the restore of the saved screen on a terminal.
  console.giveTerminalBack();
  console.showCursor();
  console.useStandardOutput();
  console.moveCursor(startRow, 0);
  if (vars.batchWritten != 0) {
    console.newLine();
    console.writeText("Copy ZELCONV.EXE and RIDARUZU.BAT to your messagebase directory");
    console.newLine();
    console.writeText("and run RIDARUZU.BAT");
    // The last message: on a terminal the shell's prompt starts on a line of
    // its own after it, as on DOS.
    if (console.standardOutputIsTerminal()) console.newLine();
  }
}

void Program::showHelpOrVersion(const ShortString& tail) {
  // Written with plain line feeds, as Unix programs print their help.
  if (tail == ShortString("--version")) {
    console.writeText(ShortString(bannerLine1().str() + "\n"));
    console.writeText(ShortString(bannerLine2().str() + "\n"));
    return;
  }
  std::string_view usage = usageText();
  while (!usage.empty()) {
    std::size_t end = usage.find('\n');
    end = end == std::string_view::npos ? usage.size() : end + 1;
    console.writeText(ShortString(usage.substr(0, end)));
    usage.remove_prefix(end);
  }
}

void Program::releaseLists() {
  for (ListHandle* list :
       {&vars.areaDisplayList, &vars.areaInfoList, &vars.uniqueNameList, &vars.batchLineList}) {
    if (*list != 0) services.lists.listRelease(*list);
    *list = 0;
  }
}

void Program::commonExit() {
  services.textFiles.closeAll();
  console.restoreCursorShape();
  console.giveTerminalBack();
}

}  // namespace tolvex
