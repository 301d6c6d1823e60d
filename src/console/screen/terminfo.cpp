// The terminfo strings of the current terminal type, through ncurses.
#include "console/screen/terminfo.h"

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

}  // namespace

std::string stringCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return value;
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
