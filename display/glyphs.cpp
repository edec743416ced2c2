// placeholder
#include "display/glyphs.h"
const std::string_view ColonMark = "\xDB\xDB";
const BigGlyph* findDigitGlyph(std::string_view) { return nullptr; }
const BigGlyph* findHourGlyph(int) { return nullptr; }
const BigGlyph* findLetterGlyph(char) { return nullptr; }
void drawGlyph(TextConsole&, const BigGlyph&, int, int) {}
