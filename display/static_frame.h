#pragma once

#include "services/text_console.h"

// Everything on the face that does not change with the time. Drawing it over a running display
// restores every frame cell and empties the seconds bar.
void drawStaticFrame(TextConsole& console);
