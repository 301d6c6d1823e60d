// tolvex-bench: how tolvex does where an operator waits, as one table.
//
// Every figure comes from build/tolvex on a pseudo-terminal (the test
// harness, with libvterm reading what it draws), in one run of this program,
// as the median of several repetitions. Times are set beside a reference
// measured in the same run, so that the figures hold on a shared, noisy
// machine:
//   1. start-up to the first complete selection screen, for large area files
//      beside a file with one Hudson area, and 6,500 areas beside 650;
//   2. bytes sent to the terminal per key, beside the fewest an ideal
//      renderer needs for the same change of the screen;
//   3. the time from a key to its answer on the screen;
//   4. the peak resident memory for 6,500 areas;
//   5. the move of a Hudson base at the format's limits by build/tolvex-move
//      beside the floor of its writes, its messages per second and peak
//      memory, and a board appended to a large base beside a small one
//      (move_bench.cpp).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "fixtures/area_file_builder.h"
#include "move_bench.h"
#include "screen/key_code.h"
#include "support/built_programs.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace tolvex::bench {
namespace {

using test::PtyHarness;
using test::PtyOptions;

constexpr int kRepetitions = 5;
constexpr int kKeyRepetitions = 10;
constexpr int kConnections = 100;
constexpr std::chrono::milliseconds kStartTimeout{120000};

// The selection screen's window of areas.
constexpr int kWindowTop = 5;
constexpr int kWindowBottom = 20;
constexpr int kWindowRows = kWindowBottom - kWindowTop + 1;

// --- Fixtures.

/// A tag of 8 characters, so that every area keeps the base name its tag gives.
std::string tagOf(const char* stem, int number) {
  char tag[16];
  std::snprintf(tag, sizeof tag, "%s%04d", stem, number);
  return tag;
}

/// An area file of `count` areas, `hudson` of them Hudson areas spread over
/// the file, the others JAM, *.MSG and passthru areas, each with its full
/// connection block.
std::string areaFileOf(int count, int hudson) {
  AreaFileBuilder areas;
  areas.connectionCount(kConnections);
  int hudsonMade = 0;
  for (int i = 0; i < count; ++i) {
    const auto board = static_cast<std::uint16_t>(1 + i % 200);
    // Hudson areas at evenly spread positions.
    if (static_cast<long>(hudsonMade) * count < static_cast<long>(i + 1) * hudson) {
      areas.add(hudsonArea(tagOf("ECHO", hudsonMade++), board));
    } else if (i % 3 == 0) {
      areas.add(jamArea(tagOf("JAMA", i), 0, "C:\\FIDO\\OLD\\" + tagOf("JAMA", i)));
    } else {
      areas.add(
          otherArea(tagOf("MISC", i), 0, i % 3 == 1 ? area_format::kMsg : area_format::kPassthru));
    }
  }
  return areas.bytes();
}

/// A GEcho directory (the current directory) and an empty JAM base directory.
class Setup {
 public:
  Setup(int count, int hudson) : hudson_(hudson) {
    root_.writeFile("GECHO/SETUP.GE", setupFileImage(2));
    root_.writeFile("GECHO/AREAFILE.GE", areaFileOf(count, hudson));
    root_.makeDirectory("FIDO/JAM");
    root_.makeDirectory("FIDO/OLD");
  }

  PtyOptions options() const {
    PtyOptions options;
    options.program = test::builtProgram("tolvex");
    options.arguments = {"C:\\FIDO\\JAM"};
    options.workingDirectory = root_.at("GECHO");
    options.environment = {"TOLVEX_DRIVE_C=" + root_.path()};
    return options;
  }
  int hudson() const { return hudson_; }

 private:
  test::TempDir root_;
  int hudson_;
};

// --- The screen as the terminal shows it.

struct CellState {
  char32_t character = U' ';
  int foreground = test::kDefaultColour;
  int background = test::kDefaultColour;
  bool bold = false;
  bool reverse = false;

  bool sameLook(const CellState& other) const {
    return foreground == other.foreground && background == other.background && bold == other.bold &&
           reverse == other.reverse;
  }
  bool operator==(const CellState&) const = default;
};

using Screen = std::vector<std::vector<CellState>>;

Screen blankScreen(int rows, int columns) {
  return Screen(rows, std::vector<CellState>(columns));
}

Screen screenOf(const PtyHarness& terminal) {
  Screen screen = blankScreen(terminal.rows(), terminal.columns());
  for (int row = 0; row < terminal.rows(); ++row) {
    for (int column = 0; column < terminal.columns(); ++column) {
      const char32_t c = terminal.character(row, column);
      screen[row][column] = {c == 0 ? U' ' : c, terminal.foreground(row, column),
                             terminal.background(row, column), terminal.bold(row, column),
                             terminal.reverse(row, column)};
    }
  }
  return screen;
}

std::size_t utf8Length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

std::string colourParameter(int colour, int base, int brightBase, int extended) {
  if (colour == test::kDefaultColour) return "";
  if (colour < 8) return ";" + std::to_string(base + colour);
  if (colour < 16) return ";" + std::to_string(brightBase + colour - 8);
  return ";" + std::to_string(extended) + ";5;" + std::to_string(colour);
}

/// The SGR sequence that sets a cell's look from scratch.
std::size_t sgrLength(const CellState& cell) {
  std::string parameters = "0";
  if (cell.bold) parameters += ";1";
  if (cell.reverse) parameters += ";7";
  parameters += colourParameter(cell.foreground, 30, 90, 38);
  parameters += colourParameter(cell.background, 40, 100, 48);
  return 3 + parameters.size();  // ESC [ ... m
}

std::size_t cursorPositionLength(int row, int column) {
  return 4 + std::to_string(row + 1).size() + std::to_string(column + 1).size();  // ESC [ r ; c H
}

/// The fewest bytes an ideal renderer sends for the change: per run of
/// changed cells one cursor positioning, an SGR sequence wherever the look
/// differs from the cell sent before, and the glyphs in UTF-8. A renderer
/// starts with the terminal's default look.
std::size_t idealBytes(const Screen& before, const Screen& after) {
  std::size_t bytes = 0;
  CellState lastSent;
  for (std::size_t row = 0; row < after.size(); ++row) {
    bool inRun = false;
    for (std::size_t column = 0; column < after[row].size(); ++column) {
      const CellState& cell = after[row][column];
      if (cell == before[row][column]) {
        inRun = false;
        continue;
      }
      if (!inRun) bytes += cursorPositionLength(static_cast<int>(row), static_cast<int>(column));
      inRun = true;
      if (!cell.sameLook(lastSent)) bytes += sgrLength(cell);
      bytes += utf8Length(cell.character);
      lastSent = cell;
    }
  }
  return bytes;
}

bool rowChanged(const Screen& before, const Screen& after, int row) {
  return before[row] != after[row];
}

bool rowHasText(const PtyHarness& terminal, int row) {
  return terminal.rowText(row).find_first_not_of(' ') != std::string::npos;
}

/// The first complete selection screen: the frame, the count, the key help
/// and the window filled with the areas it can show.
bool selectionScreenComplete(const PtyHarness& terminal, int hudson) {
  const int lastRow = kWindowTop + std::min(hudson, kWindowRows) - 1;
  return terminal.rowText(24).find("<Esc>-Abort") != std::string::npos &&
         terminal.rowText(22).find("HMB area's found") != std::string::npos &&
         rowHasText(terminal, kWindowTop) &&
         terminal.rowText(lastRow).find("ECHO") != std::string::npos;
}

// --- 1. Start-up.

/// Milliseconds from the start of the process to the complete selection screen.
double startUp(const Setup& setup) {
  const Clock::time_point start = Clock::now();
  PtyHarness terminal(setup.options());
  if (!terminal.waitFor([&] { return selectionScreenComplete(terminal, setup.hudson()); },
                        kStartTimeout)) {
    throw std::runtime_error("no selection screen:\n" + terminal.screenText() +
                             terminal.standardError());
  }
  const double elapsed = millisecondsSince(start);
  terminal.sendKey(key::kEsc);
  terminal.waitExit(kStartTimeout);
  return elapsed;
}

double medianStartUp(const Setup& setup) {
  std::vector<double> times;
  for (int i = 0; i < kRepetitions; ++i) times.push_back(startUp(setup));
  return median(times);
}

// --- 2. and 3. Keys on the selection screen.

struct KeyFigures {
  std::vector<double> bytes;
  std::vector<double> minimum;
  std::vector<double> milliseconds;
};

/// One run of the selection screen on which keys are pressed and measured.
class KeySession {
 public:
  explicit KeySession(const Setup& setup) : terminal_(setup.options()) {
    if (!terminal_.waitFor([&] { return selectionScreenComplete(terminal_, setup.hudson()); },
                           kStartTimeout)) {
      throw std::runtime_error("no selection screen:\n" + terminal_.screenText());
    }
    const Screen blank = blankScreen(terminal_.rows(), terminal_.columns());
    screen_ = screenOf(terminal_);
    firstPaintBytes = static_cast<double>(terminal_.terminalOutput().size());
    firstPaintMinimum = static_cast<double>(idealBytes(blank, screen_));
  }

  /// Presses a key and waits until every row it must change has changed.
  /// The bytes of a key are those sent from its press to the next press.
  void press(KeyCode code, const std::vector<int>& changedRows, KeyFigures* figures) {
    settlePrevious();
    const Screen before = screen_;
    const Clock::time_point start = Clock::now();
    pressedAt_ = terminal_.terminalOutput().size();
    terminal_.sendKey(code);
    const bool answered = terminal_.waitFor([&] {
      const Screen now = screenOf(terminal_);
      return std::all_of(changedRows.begin(), changedRows.end(),
                         [&](int row) { return rowChanged(before, now, row); });
    });
    if (!answered) throw std::runtime_error("no answer to a key:\n" + terminal_.screenText());
    const double elapsed = millisecondsSince(start);
    screen_ = screenOf(terminal_);
    pending_ = figures;
    if (figures == nullptr) return;
    figures->milliseconds.push_back(elapsed);
    figures->minimum.push_back(static_cast<double>(idealBytes(before, screen_)));
  }

  /// Esc: milliseconds until the selection screen has ended.
  double pressEsc() {
    settlePrevious();
    const Clock::time_point start = Clock::now();
    terminal_.sendKey(key::kEsc);
    terminal_.waitFor([&] { return !terminal_.alternateScreen(); });
    const double elapsed = millisecondsSince(start);
    terminal_.waitExit();
    return elapsed;
  }

  double firstPaintBytes = 0;
  double firstPaintMinimum = 0;

 private:
  /// Books the bytes of the key pressed before, now that the next press ends them.
  void settlePrevious() {
    if (pending_ != nullptr) {
      pending_->bytes.push_back(
          static_cast<double>(terminal_.terminalOutput().size() - pressedAt_));
    }
    pending_ = nullptr;
  }

  PtyHarness terminal_;
  Screen screen_;
  std::size_t pressedAt_ = 0;
  KeyFigures* pending_ = nullptr;
};

std::vector<int> windowRows() {
  std::vector<int> rows;
  for (int row = kWindowTop; row <= kWindowBottom; ++row) rows.push_back(row);
  return rows;
}

struct AllKeyFigures {
  double firstPaintBytes = 0;
  double firstPaintMinimum = 0;
  KeyFigures downInside, downScrolling, space, f2, pgDn;
  std::vector<double> esc;
};

/// The keys of one session: Down inside the window and Down that scrolls,
/// Space inside the window, F2 and PgDn, then Esc.
void measureKeys(const Setup& setup, AllKeyFigures& all) {
  KeySession session(setup);
  all.firstPaintBytes = session.firstPaintBytes;
  all.firstPaintMinimum = session.firstPaintMinimum;
  int row = kWindowTop;
  for (; row < kWindowBottom; ++row) {
    session.press(key::kDown, {row, row + 1},
                  row - kWindowTop < kKeyRepetitions ? &all.downInside : nullptr);
  }
  for (int i = 0; i < kKeyRepetitions; ++i) {
    session.press(key::kDown, {kWindowTop, kWindowBottom}, &all.downScrolling);
  }
  session.press(key::kHome, {kWindowTop, kWindowBottom}, nullptr);
  for (row = kWindowTop; row < kWindowTop + kKeyRepetitions; ++row) {
    session.press(key::kSpace, {row, row + 1}, &all.space);
  }
  for (int i = 0; i < kKeyRepetitions; ++i) session.press(key::kF2, windowRows(), &all.f2);
  for (int i = 0; i < kKeyRepetitions; ++i) session.press(key::kPgDn, windowRows(), &all.pgDn);
  all.esc.push_back(session.pressEsc());
}

// --- 4. Memory.

/// The peak resident memory of one run to the selection screen, in KiB: the
/// run is the only child of a process of its own, whose children's usage is
/// then the run's.
double peakResidentKib(const Setup& setup) {
  int report[2];
  if (pipe(report) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    startUp(setup);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const long peak = usage.ru_maxrss;
    const bool written = write(report[1], &peak, sizeof peak) == sizeof peak;
    _exit(written ? 0 : 1);
  }
  close(report[1]);
  long peak = 0;
  const bool read = ::read(report[0], &peak, sizeof peak) == sizeof peak;
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!read) throw std::runtime_error("no memory figure");
  return static_cast<double>(peak);
}

// --- The table.

void row(const char* figure, const std::string& measured, const std::string& beside, double ratio,
         const char* target, bool met) {
  std::printf("| %-50s | %12s | %14s | %7.2f | %-9s | %-4s |\n", figure, measured.c_str(),
              beside.c_str(), ratio, target, met ? "yes" : "NO");
}

/// A figure with no target of its own.
void infoRow(const char* figure, const std::string& measured, const std::string& beside) {
  std::printf("| %-50s | %12s | %14s | %7s | %-9s | %-4s |\n", figure, measured.c_str(),
              beside.c_str(), "-", "-", "-");
}

std::string number(double value, const char* unit, int decimals = 1) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f %s", decimals, value, unit);
  return text;
}

int run() {
  std::fprintf(stderr, "tolvex-bench: writing the area files ...\n");
  const Setup single(1, 1);
  const Setup some(6500, 200);
  const Setup someSmall(650, 20);
  const Setup all(6500, 6500);
  const Setup allSmall(650, 650);

  std::fprintf(stderr, "tolvex-bench: start-up ...\n");
  const double singleMs = medianStartUp(single);
  const double someMs = medianStartUp(some);
  const double someSmallMs = medianStartUp(someSmall);
  const double allMs = medianStartUp(all);
  const double allSmallMs = medianStartUp(allSmall);

  std::fprintf(stderr, "tolvex-bench: keys ...\n");
  AllKeyFigures keys;
  std::vector<double> firstPaint, firstPaintMinimum;
  for (int i = 0; i < kRepetitions; ++i) {
    measureKeys(all, keys);
    firstPaint.push_back(keys.firstPaintBytes);
    firstPaintMinimum.push_back(keys.firstPaintMinimum);
  }

  std::fprintf(stderr, "tolvex-bench: memory ...\n");
  std::vector<double> peaks;
  for (int i = 0; i < kRepetitions; ++i) peaks.push_back(peakResidentKib(all));

  const MoveFigures move = measureMove();

  std::printf("| %-50s | %12s | %14s | %7s | %-9s | %-4s |\n", "figure (median of repetitions)",
              "measured", "beside", "ratio", "target", "met");
  std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(52, '-').c_str(), std::string(14, '-').c_str(),
              std::string(16, '-').c_str(), std::string(9, '-').c_str(),
              std::string(11, '-').c_str(), std::string(6, '-').c_str());
  const std::string singleText = number(singleMs, "ms") + " (1)";
  row("start-up, 6,500 areas of which 200 Hudson", number(someMs, "ms"), singleText,
      someMs / singleMs, "<= 5", someMs <= 5 * singleMs);
  row("start-up, 6,500 Hudson areas", number(allMs, "ms"), singleText, allMs / singleMs, "<= 20",
      allMs <= 20 * singleMs);
  row("start-up growth, 6,500 / 650 Hudson areas", number(allMs, "ms"),
      number(allSmallMs, "ms") + " (650)", allMs / allSmallMs, "<= 10", allMs <= 10 * allSmallMs);
  row("start-up growth, 6,500 / 650 areas (2/65 Hudson)", number(someMs, "ms"),
      number(someSmallMs, "ms") + " (650)", someMs / someSmallMs, "<= 10",
      someMs <= 10 * someSmallMs);

  const auto bytesRow = [](const char* figure, const std::vector<double>& bytes,
                           const std::vector<double>& minimum) {
    const double sent = median(bytes);
    const double least = median(minimum);
    row(figure, number(sent, "B", 0), number(least, "B min", 0), sent / least, "<= 1.5",
        sent <= 1.5 * least);
  };
  bytesRow("bytes, first full paint", firstPaint, firstPaintMinimum);
  bytesRow("bytes, Down inside the window", keys.downInside.bytes, keys.downInside.minimum);
  bytesRow("bytes, Down that scrolls", keys.downScrolling.bytes, keys.downScrolling.minimum);
  bytesRow("bytes, Space", keys.space.bytes, keys.space.minimum);
  bytesRow("bytes, F2", keys.f2.bytes, keys.f2.minimum);
  bytesRow("bytes, PgDn", keys.pgDn.bytes, keys.pgDn.minimum);

  const auto latencyRow = [](const char* figure, const std::vector<double>& times, double limit,
                             const char* target) {
    const double ms = median(times);
    row(figure, number(ms, "ms", 2), number(limit, "ms limit", 0), ms / limit, target, ms <= limit);
  };
  latencyRow("key to screen, Esc ends the screen", keys.esc, 60, "<= 60 ms");
  latencyRow("key to screen, Down inside the window", keys.downInside.milliseconds, 5, "<= 5 ms");
  latencyRow("key to screen, Down that scrolls", keys.downScrolling.milliseconds, 5, "<= 5 ms");
  latencyRow("key to screen, Space", keys.space.milliseconds, 5, "<= 5 ms");
  latencyRow("key to screen, F2", keys.f2.milliseconds, 5, "<= 5 ms");
  latencyRow("key to screen, PgDn", keys.pgDn.milliseconds, 5, "<= 5 ms");

  const double peakMib = median(peaks) / 1024;
  row("peak resident memory, 6,500 Hudson areas", number(peakMib, "MiB"), "16 MiB limit",
      peakMib / 16, "<= 16 MiB", peakMib <= 16);

  row("move, 30,000 messages in 200 boards, vs. its floor", number(move.moveMs, "ms", 0),
      number(move.floorMs, "ms floor", 0), move.moveMs / move.floorMs, "<= 3",
      move.moveMs <= 3 * move.floorMs);
  const double perSecond = move.messages / (move.moveMs / 1000);
  infoRow("move, messages per second", number(perSecond, "msg/s", 0),
          std::to_string(move.messages) + " msgs");
  row("move, peak resident memory", number(move.peakMib, "MiB"), "64 MiB limit", move.peakMib / 64,
      "<= 64 MiB", move.peakMib <= 64);
  row("append a board to a base of 10,000 vs. 100 msgs", number(move.appendLargeMs, "ms"),
      number(move.appendSmallMs, "ms (100)"), move.appendLargeMs / move.appendSmallMs, "<= 1.5",
      move.appendLargeMs <= 1.5 * move.appendSmallMs);
  std::printf(
      "\nThe move: %.1f MiB of MSGTXT.BBS in; %.1f MiB out in %u files with %u flushes (the "
      "floor writes the same); %u messages appended per board.\n",
      move.textMib, move.outputMib, move.files, move.flushes, move.appendedMessages);
  return 0;
}

}  // namespace
}  // namespace tolvex::bench

int main() {
  try {
    return tolvex::bench::run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tolvex-bench: %s\n", error.what());
    return 1;
  }
}
