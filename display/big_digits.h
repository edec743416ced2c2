#pragma once

#include "display/face_options.h"
#include "display/time_reading.h"
#include "services/text_console.h"

// The hour, minute and second glyphs across rows 10 to 16, laid out and coloured as the face
// options say (by default a 12-hour dial in light cyan).
void drawBigDigits(TextConsole& console, const TimeReading& reading, const FaceOptions& face = {});
// The same in another colour than the face's own.
void drawBigDigits(TextConsole& console, const TimeReading& reading, const FaceOptions& face,
                   int colour);
// Blanks the big fields of the face's layout, leaving the colons: a flash's dark half.
void blankBigDigits(TextConsole& console, const FaceOptions& face);
