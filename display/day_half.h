#pragma once

#include "display/time_reading.h"
#include "services/text_console.h"

// The big M beside the A or P; drawn with the frame.
void drawDayHalfM(TextConsole& console);
// The big A (hours 0 to 11) or P (12 to 23) below the seconds.
void drawDayHalfLetter(TextConsole& console, const TimeReading& reading);
