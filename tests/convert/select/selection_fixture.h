// A fresh program standing at the selection screen, for the selection tests.
//
// The lists exist and the exact comparison is on, as after the setup check;
// display lines are built as the area reader builds them: two blanks, the
// tag in 30 columns, then the JAM base path from column 33. Drive C: is a
// temporary directory holding the JAM base directory C:\JAM.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "convert/program.h"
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
    world.root.makeDirectory("JAM");
    world.services->text.setExactComparison(true);
    vars().areaDisplayList = lists().listCreate();
    vars().uniqueNameList = lists().listCreate();
  }

  Program& program() { return *world.program; }
  ProgramVariables& vars() { return world.program->vars; }
  StringLists& lists() { return world.services->lists; }
  Console& console() { return *world.console; }
  const ScreenBuffer& screen() { return world.console->screen(); }

  /// A display line as the area reader builds it.
  static std::string displayLine(const std::string& tag, const std::string& path) {
    std::string tag30 = tag.substr(0, 30);
    tag30.resize(30, ' ');
    return "  " + tag30 + path;
  }

  /// Appends an area whose path is handed out, as the reader does.
  void addArea(const std::string& tag, const std::string& path) {
    lists().listAppend(vars().areaDisplayList, ShortString(displayLine(tag, path)));
    lists().listAppend(vars().uniqueNameList, ShortString(path));
    program().recordTakenJamBase(ShortString(path));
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

  std::vector<std::string> displayLines() {
    std::vector<std::string> lines;
    const unsigned count = lists().listCount(vars().areaDisplayList);
    for (unsigned i = 1; i <= count; ++i) {
      lines.push_back(lists().listGet(vars().areaDisplayList, i).str());
    }
    return lines;
  }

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

 private:
  std::size_t keysQueued_ = 0;
};

}  // namespace tolvex::test
