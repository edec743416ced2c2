#include "display/big_digits.h"

#include <string>
#include <string_view>

#include "display/face_layout.h"
#include "display/glyphs.h"
#include "display/text_ops.h"

namespace {
constexpr int fieldTop = 10;

const BigGlyph* glyphOf(GlyphSet set, std::string_view key) {
  return set == GlyphSet::hours ? findHourGlyph(leadingValue(key)) : findDigitGlyph(key);
}

void drawField(TextConsole& console, const BigField& field, const std::string& value) {
  for (const std::string_view key : field.keys) {
    if (value != key) {
      continue;
    }
    const BigGlyph& glyph = *glyphOf(field.glyphs, key);
    drawGlyph(console, glyph, fieldTop, field.left);
    const int glyphWidth = static_cast<int>(glyph.rows[0].size());
    const int uncovered = field.right - field.left + 1 - glyphWidth;
    if (uncovered > 0) {
      const std::string blanks(static_cast<std::size_t>(uncovered), ' ');
      for (int row = fieldTop; row < fieldTop + 7; ++row) {
        console.moveCursor(row, field.left + glyphWidth);
        console.writeLine(blanks);
      }
    }
  }
}
}  // namespace

void drawBigDigits(TextConsole& console, const TimeReading& reading, const FaceOptions& face) {
  drawBigDigits(console, reading, face, face.digitColour);
}

void drawBigDigits(TextConsole& console, const TimeReading& reading, const FaceOptions& face,
                   int colour) {
  console.setColour(colour);
  for (const BigField& field : faceLayout(face).fields) {
    drawField(console, field, field.value(reading));
  }
}

void blankBigDigits(TextConsole& console, const FaceOptions& face) {
  for (const BigField& field : faceLayout(face).fields) {
    const std::string blanks(static_cast<std::size_t>(field.right - field.left + 1), ' ');
    for (int row = fieldTop; row < fieldTop + 7; ++row) {
      console.moveCursor(row, field.left);
      console.writeLine(blanks);
    }
  }
}
