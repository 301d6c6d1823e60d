// The terminfo strings of the current terminal type, through ncurses.
#include "screen/terminfo.h"

// term.h defines every capability name as a macro; it stays in this file.
#include <curses.h>
#include <term.h>

namespace tolvex::terminfo {
namespace {

// tputs hands the bytes it makes to a plain function, one by one; those of
// one call collect in the string this points to while the call lasts.
std::string* expansionSink = nullptr;

int collectByte(int byte) {
  expansionSink->push_back(static_cast<char>(byte));
  return byte;
}

bool isString(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

}  // namespace

TypeFinding lookUpType(const std::string& type) {
  TERMINAL* const previous = cur_term;
  int status = 0;
  // No descriptor: only the entry is wanted, not the terminal's size.
  if (setupterm(type.c_str(), -1, &status) != OK) {
    set_curterm(previous);
    return status == 1 ? TypeFinding::cannotDrawScreen : TypeFinding::unknown;
  }
  TERMINAL* const loaded = cur_term;
  const bool draws = isString(tigetstr("cup")) && isString(tigetstr("clear"));
  set_curterm(previous);
  del_curterm(loaded);
  return draws ? TypeFinding::usable : TypeFinding::cannotDrawScreen;
}

bool hasStringCapability(const char* name) {
  return isString(tigetstr(name));
}

std::string stringCapability(const char* name) {
  const char* value = tigetstr(name);
  return isString(value) ? value : "";
}

std::string withParameter(const std::string& value, int parameter) {
  const char* filled = tiparm(value.c_str(), parameter);
  return filled != nullptr ? filled : "";
}

std::string withPadding(const std::string& value) {
  std::string bytes;
  expansionSink = &bytes;
  tputs(value.c_str(), 1, collectByte);
  expansionSink = nullptr;
  return bytes;
}

}  // namespace tolvex::terminfo
