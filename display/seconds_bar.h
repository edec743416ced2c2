#pragma once

#include <string_view>

#include "services/text_console.h"

// Writes the red bar for seconds "01" to "59". Returns true for "00", where the pass ends and the
// frame is drawn again instead: the bar never shortens itself; the frame redraw empties it.
bool drawSecondsBar(TextConsole& console, std::string_view secondText);
