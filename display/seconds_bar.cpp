// placeholder
#include "display/seconds_bar.h"
bool drawSecondsBar(TextConsole&, std::string_view s) { return s == "00"; }
