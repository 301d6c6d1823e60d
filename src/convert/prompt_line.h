// The centred message line and the key prompt on the bottom row.
#pragma once

#include "text/short_string.h"

namespace tolvex {

class Console;

/// Writes the text centred in 79 columns on a row.
void sayCentred(Console& console, int row, const ShortString& text);

/// Shows the message and ", press any key" on row 24, waits for one key and
/// puts the row back.
void promptAnyKey(Console& console, const ShortString& message);

}  // namespace tolvex
