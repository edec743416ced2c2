// placeholder
#include "display/day_half.h"
void drawDayHalfM(TextConsole&) {}
void drawDayHalfLetter(TextConsole&, const TimeReading&) {}
