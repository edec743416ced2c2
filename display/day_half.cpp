#include "display/day_half.h"

#include "display/glyphs.h"

namespace {
constexpr int letterColour = 9;
constexpr int letterTop = 20;
constexpr int letterLeft = 55;  // the A or P, below the second tens
constexpr int mLeft = 68;       // the M, below the second ones
}  // namespace

void drawDayHalfM(TextConsole& console) {
  console.setColour(letterColour);
  drawGlyph(console, *findLetterGlyph('M'), letterTop, mLeft);
}

void drawDayHalfLetter(TextConsole& console, const TimeReading& reading) {
  // Noon belongs to the afternoon: the hour from 12:00:00 to 12:59:59 shows P M.
  if (reading.hour24 >= 0 && reading.hour24 <= 11) {
    console.setColour(letterColour);
    drawGlyph(console, *findLetterGlyph('A'), letterTop, letterLeft);
  } else if (reading.hour24 >= 12 && reading.hour24 <= 23) {
    console.setColour(letterColour);
    drawGlyph(console, *findLetterGlyph('P'), letterTop, letterLeft);
  }
}
