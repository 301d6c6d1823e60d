// The strings a terminal sends for its keys in keypad mode, from terminfo.
#pragma once

#include <map>
#include <string>

#include "screen/key_code.h"

namespace tolvex::test {

/// The keypad-mode strings of a terminal type's cursor, editing and function
/// keys and of Backspace, by the KeyCode they stand for; a key the entry does
/// not name is missing. Empty when the terminal type is unknown.
std::map<KeyCode, std::string> terminfoKeyStrings(const std::string& terminalType);

}  // namespace tolvex::test
