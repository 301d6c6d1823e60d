// A fresh run standing at the selection screen, for the selection tests.
//
// The exact comparison is on, as after the setup check, and the areas are
// listed as the area reader lists them, each with its JAM base path handed
// out. Drive C: is a temporary directory holding the JAM base directory
// C:\JAM.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "convert/area_line.h"
#include "convert/jam_base_names.h"
#include "convert/program.h"
#include "convert/select/selection_screen.h"
#include "support/gecho_fixture.h"
#include "support/test_world.h"

namespace tolvex::test {

inline constexpr int kWindowTopRow = 5;
inline constexpr int kWindowLeftColumn = 8;
inline constexpr int kWindowWidth = 65;
inline constexpr int kWindowRows = 16;
inline constexpr char kTagged = '\xFB';

/// A scripted terminal that keeps the screen as it stood at every key read
/// from it, so that a test sees each step of a run.
class RecordingTerminal : public ScriptedTerminal {
 public:
  KeyPress readKey(const ScreenBuffer& screen) override {
    screens.push_back(screen);
    return ScriptedTerminal::readKey(screen);
  }
  std::vector<ScreenBuffer> screens;
};

class SelectionWorld {
 public:
  explicit SelectionWorld(WorldOptions options = {}) : world(std::move(options)) {
    world.console =
        std::make_unique<Console>(world.services->failures, terminal, world.standardOutput);
    world.program = std::make_unique<Program>(*world.services, *world.console, world.standardError);
    names = std::make_unique<JamBaseNames>(world.services->files, world.services->text);
    world.root.makeDirectory("JAM");
    world.services->text.setExactComparison(true);
  }

  Console& console() { return *world.console; }
  const ScreenBuffer& screen() { return world.console->screen(); }

  /// Runs the selection screen on the areas with the keys queued.
  SelectionEnd runScreen() { return runSelectionScreen(*world.services, console(), *names, areas); }

  /// The line of an untagged area as the screen shows it: two blanks, the
  /// tag in 30 columns, then the JAM base path from column 33.
  static std::string displayLine(const std::string& tag, const std::string& path) {
    std::string tag30 = tag.substr(0, 30);
    tag30.resize(30, ' ');
    return "  " + tag30 + path;
  }

  /// Appends an area whose path is handed out, as the reader does.
  void addArea(const std::string& tag, const std::string& path) {
    areas.push_back(listedArea(static_cast<std::uint32_t>(6 + 244 * areas.size()),
                               static_cast<std::uint16_t>(areas.size() + 1), tag, path));
    names->recordTaken(ShortString(path));
  }

  /// Areas AREA001, AREA002, ... with paths C:\JAM\AREA001, ...
  void addAreas(int count) {
    for (int i = 1; i <= count; ++i) {
      char tag[16];
      std::snprintf(tag, sizeof tag, "AREA%03d", i);
      addArea(tag, std::string("C:\\JAM\\") + tag);
    }
  }

  /// Queues keys; returns the number of the first of them among all keys
  /// queued, which is also its index in `terminal.screens` once read.
  std::size_t press(std::initializer_list<KeyCode> keys) {
    const std::size_t first = keysQueued_;
    terminal.pushKeys(keys);
    keysQueued_ += keys.size();
    return first;
  }
  std::size_t press(KeyCode key, int times) {
    const std::size_t first = keysQueued_;
    for (int i = 0; i < times; ++i) terminal.pushKey(key);
    keysQueued_ += static_cast<std::size_t>(times);
    return first;
  }
  /// Queues one key per character of a code page 437 text.
  std::size_t type(const std::string& text) {
    const std::size_t first = keysQueued_;
    terminal.pushText(text);
    keysQueued_ += text.size();
    return first;
  }

  /// The JAM base path of area k (1-based).
  std::string path(int k) const { return areas[static_cast<std::size_t>(k - 1)].jamBasePath.str(); }
  /// Whether area k (1-based) is tagged.
  bool tagged(int k) const { return areas[static_cast<std::size_t>(k - 1)].tagged; }

  std::string row(int r) { return screen().rowText(r); }
  std::string attributes(int r) { return screen().rowAttributes(r); }

  /// The characters of one row of the pick list window.
  std::string windowRow(int i) {
    return row(kWindowTopRow + i).substr(kWindowLeftColumn, kWindowWidth);
  }
  std::string windowAttributes(int i) {
    return attributes(kWindowTopRow + i).substr(kWindowLeftColumn, kWindowWidth);
  }
  /// The window row that shows the given display line, cut or filled to the window.
  static std::string shown(const std::string& line) {
    std::string text = line.substr(0, kWindowWidth);
    text.resize(kWindowWidth, ' ');
    return text;
  }
  /// The window row of AREAnnn, untagged.
  static std::string shownArea(int i) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "AREA%03d", i);
    return shown(displayLine(tag, std::string("C:\\JAM\\") + tag));
  }
  /// The window row that carries the highlight (-1 when none does).
  int highlightedRow() {
    int found = -1;
    for (int i = 0; i < kWindowRows; ++i) {
      if (windowAttributes(i) == std::string(kWindowWidth, '\x70')) {
        if (found != -1) return -2;
        found = i;
      }
    }
    return found;
  }

  RecordingTerminal terminal;
  TestWorld world;
  std::vector<HudsonArea> areas;
  std::unique_ptr<JamBaseNames> names;

 private:
  std::size_t keysQueued_ = 0;
};

}  // namespace tolvex::test
