// A fresh program standing at the selection screen, for the selection tests.
//
// The lists exist and the exact comparison is on, as after the setup check;
// display lines are built as the area reader builds them: two blanks, the
// tag in 30 columns, then the JAM base path from column 33. Drive C: is a
// temporary directory holding the JAM base directory C:\JAM.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "driver/program.h"
#include "support/test_world.h"

namespace tolvex::test {

inline constexpr int kWindowTopRow = 5;
inline constexpr int kWindowLeftColumn = 8;
inline constexpr int kWindowWidth = 65;
inline constexpr int kWindowRows = 16;
inline constexpr char kTagged = '\xFB';

class SelectionWorld {
 public:
  SelectionWorld() {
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
    lists().listAppend(vars().areaDisplayList, displayLine(tag, path));
    lists().listAppend(vars().uniqueNameList, path);
  }

  /// Areas AREA001, AREA002, ... with paths C:\JAM\AREA001, ...
  void addAreas(int count) {
    for (int i = 1; i <= count; ++i) {
      char tag[16];
      std::snprintf(tag, sizeof tag, "AREA%03d", i);
      addArea(tag, std::string("C:\\JAM\\") + tag);
    }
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

  TestWorld world;
};

}  // namespace tolvex::test
