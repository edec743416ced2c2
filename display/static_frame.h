#pragma once

#include "display/face_options.h"
#include "services/text_console.h"

// Everything on the face that does not change with the time, the colons where the face's layout
// has them. Drawing it over a running display restores every frame cell and empties the seconds
// bar.
void drawStaticFrame(TextConsole& console, const FaceOptions& face = {});
