#pragma once

#include "display/time_reading.h"
#include "services/text_console.h"

// The hour, minute and second glyphs across rows 10 to 16.
void drawBigDigits(TextConsole& console, const TimeReading& reading);
