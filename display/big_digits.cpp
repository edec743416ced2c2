#include "display/big_digits.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "display/glyphs.h"

namespace {
constexpr int fieldTop = 10;
constexpr int digitColour = 11;

// The hour field: the keys 0 to 12 of the hour glyphs, at (10, 3).
constexpr int hourLeft = 3;
constexpr int firstHourKey = 0;
constexpr int lastHourKey = 12;
// The 16-column hours 10 to 12 end at column 18; the 17-column ones reach column 19, which is
// blanked beside a narrow hour so that the 9 leaves nothing behind when 10 comes.
constexpr int hourRightColumn = 19;

// A minute or second field: the one-character keys it tries, in order, and its left column.
// The tens fields try only "0" to "5", so a "6" to "9" there draws nothing.
struct DigitField {
  std::string TimeReading::*value;
  std::string_view keys;
  int left;
};

constexpr std::array<DigitField, 4> digitFields = {{
    {&TimeReading::minuteTens, "012345", 26},
    {&TimeReading::minuteOnes, "0123456789", 39},
    {&TimeReading::secondTens, "012345", 55},
    {&TimeReading::secondOnes, "0123456789", 68},
}};

void drawHourField(TextConsole& console, int hour12) {
  for (int key = firstHourKey; key <= lastHourKey; ++key) {
    if (hour12 != key) {
      continue;
    }
    const BigGlyph& glyph = *findHourGlyph(key);
    drawGlyph(console, glyph, fieldTop, hourLeft);
    const int glyphRight = hourLeft + static_cast<int>(glyph.rows[0].size()) - 1;
    if (glyphRight < hourRightColumn) {
      for (int row = fieldTop; row < fieldTop + 7; ++row) {
        console.moveCursor(row, hourRightColumn);
        console.writeLine(" ");
      }
    }
  }
}

void drawDigitField(TextConsole& console, const DigitField& field, const std::string& value) {
  for (std::size_t index = 0; index < field.keys.size(); ++index) {
    const std::string_view key = field.keys.substr(index, 1);
    if (value == key) {
      drawGlyph(console, *findDigitGlyph(key), fieldTop, field.left);
    }
  }
}
}  // namespace

void drawBigDigits(TextConsole& console, const TimeReading& reading) {
  console.setColour(digitColour);
  drawHourField(console, reading.hour12);
  for (const DigitField& field : digitFields) {
    drawDigitField(console, field, reading.*field.value);
  }
}
