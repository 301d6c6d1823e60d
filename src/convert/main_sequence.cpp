// The main sequence: banner, argument, the phases in their fixed order, the
// restored screen and the closing hints, and the common exit path every end
// of the run goes through.
#include <string.h>

#include <new>
#include <string>

#include "convert/area_reader.h"
#include "convert/command_tail.h"
#include "convert/program.h"
#include "convert/select/selection_screen.h"
#include "convert/setup_check.h"
#include "convert/texts.h"
#include "screen/text_output.h"

namespace tolvex {

namespace {

constexpr char kSyntaxMessage[] = "Syntax: tolvex <JAM BASE PATH>";

// The end of a run whose conversion completed, closing hints and all, while
// a signal asked it to end.
RunEnd askedToEndWhileConverting(int signal) {
  const char* name = sigabbrev_np(signal);
  const std::string signalName =
      name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(signal);
  return {ShortString("The run was asked to end (" + signalName +
                      ") while it converted: the conversion is complete."),
          convert_exit::kConvertedThenAskedToEnd};
}

}  // namespace

Program::Program(Services& runServices, Console& runConsole, TextOutput& standardError)
    : services(runServices),
      console(runConsole),
      names(runServices.files, runServices.text),
      standardError_(standardError) {}

int Program::run(const std::vector<std::string>& arguments) {
  int exitCode = convert_exit::kDone;
  try {
    exitCode = mainSequence(arguments);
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
    fatalExit(message, convert_exit::kSystemFailure);
  } catch (const ProgramExit& exit) {
    return exit.exitCode;
  }
}

int Program::mainSequence(const std::vector<std::string>& arguments) {
  // The cursor shape of start-up is the terminal's own; the console keeps it
  // until the program sets another, and the common exit path restores it.
  services.failures.install([this](const Failure& failure) { failureHandler(failure); });
  console.useStandardOutput();

  ShortString tail = commandTail(arguments, services.encoding);
  if (tail == ShortString("--help") || tail == ShortString("--version")) {
    showHelpOrVersion(tail);
    return convert_exit::kDone;
  }

  console.writeText(bannerLine1());
  console.newLine();
  console.writeText(bannerLine2());
  console.newLine();
  const int startRow = console.cursorRow();
  SavedRegion savedScreen = console.saveRegion(0, 0, 24, 79);

  if (isBlank(tail)) return endRun({kSyntaxMessage, convert_exit::kDone});

  if (const std::optional<RunEnd> end = readConversion(jamBasePathFromTail(tail))) {
    return endRun(*end);
  }
  const bool convert = selectAreas();
  if (convert) {
    updateAreaFile();
    writeBatchFile();
    commitConversion();
  }

  const unsigned converted = taggedCount(conversion);
  console.currentColour = colourOf(ColourRole::plain);
  console.restoreRegion(savedScreen);
  // Leaving full-screen output gives the operator's terminal back as it was
  // before the run: that is the restore of the saved screen on a terminal.
  console.giveTerminalBack();
  console.showCursor();
  console.useStandardOutput();
  console.moveCursor(startRow, 0);
  // The lines for the operator at a terminal; redirected output keeps the
  // bytes the DOS program wrote.
  const bool atTerminal = console.standardOutputIsTerminal();
  // The batch file was written when the conversion had an area to convert.
  const bool converting = convert && converted > 0;
  if (!converting && atTerminal) sayNothingChanged();
  if (converting) {
    console.newLine();
    console.writeText("Copy ZELCONV.EXE and RIDARUZU.BAT to your messagebase directory");
    console.newLine();
    console.writeText("and run RIDARUZU.BAT");
    if (staged.pendingEarlierLines != 0) sayEarlierLinesPending();
    if (atTerminal) sayWhatFollows(converted);
    // The last message: on a terminal the shell's prompt starts on a line of
    // its own after it, as on DOS.
    if (atTerminal) console.newLine();
    // The signals held since the batch file writer began: one that asked the
    // run to end meanwhile ends it now that the conversion and its hints are
    // complete, with a code of its own.
    if (const int ending = console.releaseSignalsTakingEnding(); ending != 0) {
      return endRun(askedToEndWhileConverting(ending));
    }
  }
  return convert_exit::kDone;
}

std::optional<RunEnd> Program::readConversion(const ShortString& jamBasePath) {
  Result<GechoSetup> setup = checkGechoSetup(services, console, gechoFiles, jamBasePath);
  if (setup.ended()) return setup.end();
  conversion.setup = setup.value();
  Result<AreasRead> read = readHudsonAreas(services, console, gechoFiles, conversion.setup, names);
  if (read.ended()) return read.end();
  conversion.areaFile = read.value().areaFile;
  conversion.areas = std::move(read.value().areas);
  return std::nullopt;
}

bool Program::selectAreas() {
  return runSelectionScreen(services, console, names, conversion.areas).convert;
}

void Program::sayNothingChanged() {
  console.newLine();
  console.writeText("Nothing was changed: no area was converted.");
  console.newLine();
}

// What the conversion left and how its batch file is carried out here,
// where tolvex-move does the converter's work.
void Program::sayWhatFollows(unsigned converted) {
  console.newLine();
  console.newLine();
  console.writeText(ShortString(std::to_string(converted) + (converted == 1 ? " area" : " areas") +
                                " converted; AREAFILE.BAK holds AREAFILE.GE as it was before."));
  console.newLine();
  console.writeText(
      "On this system tolvex-move --dry-run, then tolvex-move, carry RIDARUZU.BAT out");
  console.newLine();
  console.writeText("in this directory.");
}

// Earlier batches' lines that are not carried out yet are kept in
// RIDARUZU.BAK; only tolvex-move's record tells a line done, so a line the
// DOS converter carried out is among them.
void Program::sayEarlierLinesPending() {
  const unsigned count = staged.pendingEarlierLines;
  const bool one = count == 1;
  console.newLine();
  console.writeText(ShortString("RIDARUZU.BAK holds " + std::to_string(count) +
                                (one ? " line" : " lines") +
                                " of earlier batches that TOLVMOVE.LOG does not"));
  console.newLine();
  console.writeText(ShortString(std::string("show carried out: carry ") + (one ? "it" : "them") +
                                " out as well (tolvex-move RIDARUZU.BAK), unless"));
  console.newLine();
  console.writeText(
      ShortString(std::string("ZELCONV has carried ") + (one ? "it" : "them") + " out already."));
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

void Program::commonExit() {
  services.textFiles.closeAll();
  console.restoreCursorShape();
  console.giveTerminalBack();
}

}  // namespace tolvex
