// The terminal type's entry in the terminfo database, for the terminal.
//
// curses reads the entry for the screen it sets up; these read and expand
// its strings apart from that, in a file of their own, because term.h
// defines every capability's name as a macro. Every string the terminal
// sends of its own goes through `withPadding`, so the entry's padding marks
// ("$<50>") become what the terminal needs and never reach it as text.
#pragma once

#include <string>

namespace tolvex::terminfo {

/// What the terminfo database says of a terminal type.
enum class TypeFinding {
  usable,
  unknown,
  /// Known, but without cursor addressing or clearing (dumb, a printer).
  cannotDrawScreen,
};

/// Looks a terminal type up without setting up a screen, and without
/// disturbing the current one.
TypeFinding lookUpType(const std::string& type);

/// Whether the current terminal type's entry has a string capability.
bool hasStringCapability(const char* name);

/// A string capability of the current terminal type's entry as it stands
/// there, padding marks included; empty when the entry has none.
std::string stringCapability(const char* name);

/// A parameterised string (Ss) with its one parameter filled in; the
/// padding is left for `withPadding`.
std::string withParameter(const std::string& value, int parameter);

/// The bytes a terminfo string stands for, its padding expanded by tputs.
std::string withPadding(const std::string& value);

}  // namespace tolvex::terminfo
