// placeholder
#include "display/big_digits.h"
void drawBigDigits(TextConsole&, const TimeReading&) {}
