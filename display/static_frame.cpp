// placeholder
#include "display/static_frame.h"
void drawStaticFrame(TextConsole&) {}
