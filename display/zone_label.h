#pragma once

#include <string_view>

#include "services/text_console.h"

// The time zone's name after the time on row 1, one blank after it, in the colour of "Time: ";
// nothing when the name is empty, and no further than column 79. Gives the first column after
// what the Time line's row now shows: 16, right after the time, when there is no name.
int drawZoneLabel(TextConsole& console, std::string_view label);
