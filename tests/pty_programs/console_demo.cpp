// console_demo: the console on the real terminal, for the terminal tests and
// for trying a terminal by hand.
//
// It draws frames, text in colours and all 256 code page 437 codes as
// glyphs, then shows the code of every key it reads on the status row, until
// F10. F5 holds the signals that end or suspend the run and F6 releases them;
// Alt+T gives the terminal back and ends with 100 + the ending signal that
// came while they were held (100 for none); F7 hides the cursor and F8 shows it; Alt+L reads a line
// on row 19 and shows it on row 20; Alt+F ends the run through the service failure path. Every way
// out leaves the terminal as it found it. The lines "console demo: started" and "console demo:
// ended" go to standard output.
#include <clocale>
#include <cstdio>
#include <optional>
#include <string>

#include "dos/environment.h"
#include "screen/console.h"
#include "screen/curses_terminal.h"
#include "screen/text_output.h"
#include "text/code_page.h"
#include "text/failure.h"

namespace tolvex {
namespace {

constexpr int kGlyphTop = 2;
constexpr int kGlyphLeft = 1;
constexpr int kGlyphsPerRow = 32;
constexpr int kColourTop = 2;
constexpr int kColourLeft = 58;
constexpr int kStatusRow = 24;
constexpr int kLineRow = 19;
constexpr unsigned kLineLength = 40;
constexpr unsigned char kTitleColour = 0x1F;
constexpr unsigned char kStatusColour = 0x70;

void writeAt(Console& console, int row, int column, unsigned char colour, const ShortString& text) {
  console.currentColour = colour;
  console.moveCursor(row, column);
  console.writeText(text);
  console.currentColour = 0x07;
}

// All 256 codes, 32 to a row. A text cannot hold code 0, so that cell is put
// on the screen as a restored region of one cell.
void drawGlyphTable(Console& console) {
  console.drawFrame(kGlyphTop - 1, kGlyphLeft - 1, kGlyphTop + 8, kGlyphLeft + kGlyphsPerRow,
                    FrameStyle::single);
  for (int row = 0; row < 256 / kGlyphsPerRow; ++row) {
    std::string codes;
    for (int i = 0; i < kGlyphsPerRow; ++i) {
      const int code = row * kGlyphsPerRow + i;
      codes += static_cast<char>(code == 0 ? ' ' : code);
    }
    console.moveCursor(kGlyphTop + row, kGlyphLeft);
    console.writeGlyphs(kGlyphsPerRow, ShortString(codes));
  }
  SavedRegion nul{kGlyphTop, kGlyphLeft, kGlyphTop, kGlyphLeft, {Cell{0x00, 0x07}}};
  console.restoreRegion(nul);
}

// Every attribute: background by row, foreground by column.
void drawColourTable(Console& console) {
  console.drawFrame(kColourTop - 1, kColourLeft - 1, kColourTop + 16, kColourLeft + 16,
                    FrameStyle::double_);
  for (int background = 0; background < 16; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      writeAt(console, kColourTop + background, kColourLeft + foreground,
              static_cast<unsigned char>(background << 4 | foreground), "*");
    }
  }
}

void drawScreen(Console& console) {
  console.useDirectScreen();
  console.clearScreen();
  console.currentColour = kTitleColour;
  console.moveCursor(0, 0);
  console.writeText(80, "  tolvex console demo");
  console.currentColour = 0x07;
  drawGlyphTable(console);
  drawColourTable(console);
  writeAt(console, 12, 0, 0x07, "A tag with control bytes:");
  console.moveCursor(12, 26);
  console.writeGlyphs(12, "[\x09\x0D\x1B]2J\x07\x0C\x08]");
  writeAt(console, 14, 0, 0x07, "normal 07 ");
  writeAt(console, 14, 10, 0x70, "enhanced 70");
  writeAt(console, 14, 22, 0x0F, "bright 0F");
  writeAt(console, 15, 0, 0x1E, "yellow on blue 1E");
  writeAt(console, 15, 18, 0xC0, "bright background C0");
  writeAt(console, 22, 0, 0x07, "Row 22, the last above the line");
  console.drawFrame(23, 0, 23, 79, FrameStyle::single);
  console.currentColour = kStatusColour;
  console.moveCursor(kStatusRow, 0);
  console.writeText(
      79, "Ready  F5 hold  F6 release  F7 hide  F8 show  Alt+L line  Alt+F fail  F10 end");
  console.currentColour = 0x07;
  console.moveCursor(kStatusRow - 2, 40);
}

std::string hexOf(KeyCode code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", code);
  return text;
}

void showKey(Console& console, int count, KeyCode code) {
  const std::string text = "Key " + std::to_string(count) + ": " + hexOf(code);
  console.currentColour = kStatusColour;
  console.moveCursor(kStatusRow, 0);
  console.writeText(24, ShortString(text));
  console.currentColour = 0x07;
  console.moveCursor(kStatusRow - 2, 40);
}

void readDemoLine(Console& console) {
  console.moveCursor(kLineRow, 0);
  const std::optional<ShortString> line = console.readLine(kLineLength, kLineLength - 1);
  writeAt(console, kLineRow + 1, 0, 0x07, ShortString("Line: " + (line ? line->str() : "-")));
  console.moveCursor(kStatusRow - 2, 40);
}

void runDemo(Console& console, Failures& failures) {
  drawScreen(console);
  for (int count = 1;; ++count) {
    const KeyCode code = console.waitKey();
    showKey(console, count, code);
    switch (code) {
      case key::kF5:
        console.holdSignals();
        break;
      case key::kF6:
        console.releaseSignals();
        break;
      case key::kF7:
        console.hideCursor();
        break;
      case key::kF8:
        console.showCursor();
        break;
      case key::kF10:
        return;
      default:
        break;
    }
    if (code == key::altLetter('l')) readDemoLine(console);
    if (code == key::altLetter('f')) failures.raise(failure::kNotEnoughMemory);
    if (code == key::altLetter('t')) {
      // A run that completed what it held the signals for: the terminal
      // given back, then the ending that came meanwhile taken, as the exit
      // code 100 + the signal.
      console.giveTerminalBack();
      throw ProgramExit{100 + console.releaseSignalsTakingEnding()};
    }
    console.flush();
  }
}

}  // namespace
}  // namespace tolvex

int main() {
  using namespace tolvex;
  std::setlocale(LC_ALL, "");
  const HostEncoding encoding = HostEncoding::fromLocale();
  const Environment environment = Environment::fromProcess();
  Failures failures;
  HostStream standardOutput(1, encoding);
  HostStream standardError(2, encoding);
  CursesTerminal terminal(environment, encoding, failures);
  Console console(failures, terminal, standardOutput);
  failures.install([&](const Failure& failure) {
    console.giveTerminalBack();
    standardError.write("\r\n");
    standardError.write(failureMessage(failure).view());
    standardError.write("\r\n");
    throw ProgramExit{254};
  });
  standardOutput.write("console demo: started\r\n");
  try {
    runDemo(console, failures);
    console.restoreCursorShape();
    console.flush();
    console.giveTerminalBack();
  } catch (const ProgramExit& exit) {
    console.giveTerminalBack();
    return exit.exitCode;
  }
  standardOutput.write("console demo: ended\r\n");
  return 0;
}
