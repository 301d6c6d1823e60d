// Reads key strings from a terminfo entry without disturbing curses state of
// the test process: the entry is loaded, read and let go again.
#include "support/terminfo_keys.h"

#include <utility>

// term.h defines every capability name as a macro; it stays in this file.
#include <curses.h>
#include <term.h>

namespace tolvex::test {
namespace {

const std::pair<const char*, KeyCode> kKeyCapabilities[] = {
    {"kcuu1", key::kUp},   {"kcud1", key::kDown}, {"kcub1", key::kLeft},    {"kcuf1", key::kRight},
    {"khome", key::kHome}, {"kend", key::kEnd},   {"kpp", key::kPgUp},      {"knp", key::kPgDn},
    {"kich1", key::kIns},  {"kdch1", key::kDel},  {"kbs", key::kBackspace}, {"kf1", key::kF1},
    {"kf2", key::kF2},     {"kf3", key::kF3},     {"kf4", key::kF4},        {"kf5", key::kF5},
    {"kf6", key::kF6},     {"kf7", key::kF7},     {"kf8", key::kF8},        {"kf9", key::kF9},
    {"kf10", key::kF10},   {"kf11", key::kF11},   {"kf12", key::kF12},
};

}  // namespace

std::map<KeyCode, std::string> terminfoKeyStrings(const std::string& terminalType) {
  std::map<KeyCode, std::string> strings;
  TERMINAL* const previous = cur_term;
  int status = 0;
  if (setupterm(terminalType.c_str(), -1, &status) != OK) {
    set_curterm(previous);
    return strings;
  }
  TERMINAL* const loaded = cur_term;
  for (const auto& [name, code] : kKeyCapabilities) {
    const char* value = tigetstr(name);
    if (value != nullptr && value != reinterpret_cast<const char*>(-1)) strings[code] = value;
  }
  set_curterm(previous);
  del_curterm(loaded);
  return strings;
}

}  // namespace tolvex::test
