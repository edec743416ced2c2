#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/glyphs.h"
#include "services/text_console.h"
#include "tests/support/face.h"

namespace {

struct LookupCase {
  std::string name;
  const BigGlyph* glyph;
  std::size_t width;  // 0: no glyph has that key
};

TEST(GlyphSets, FoundOnlyByTheirExactKeys) {
  std::vector<LookupCase> cases;
  for (const char* key : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}) {
    cases.push_back({std::string("digit \"") + key + "\"", findDigitGlyph(key), 10});
  }
  cases.push_back({"digit: empty text", findDigitGlyph(""), 0});
  cases.push_back({"digit: two characters", findDigitGlyph("00"), 0});
  cases.push_back({"digit: a digit with a blank", findDigitGlyph("5 "), 0});
  cases.push_back({"digit: a blank", findDigitGlyph(" "), 0});
  cases.push_back({"digit: a letter", findDigitGlyph("A"), 0});
  for (int value = 0; value <= 9; ++value) {
    cases.push_back({"hour " + std::to_string(value), findHourGlyph(value), 17});
  }
  for (int value = 10; value <= 12; ++value) {
    cases.push_back({"hour " + std::to_string(value), findHourGlyph(value), 16});
  }
  cases.push_back({"hour -1", findHourGlyph(-1), 0});
  cases.push_back({"hour 13", findHourGlyph(13), 0});
  for (const char letter : {'A', 'P', 'M'}) {
    cases.push_back({std::string("letter ") + letter, findLetterGlyph(letter), 10});
  }
  cases.push_back({"letter a", findLetterGlyph('a'), 0});
  cases.push_back({"letter B", findLetterGlyph('B'), 0});

  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.width == 0) {
      EXPECT_EQ(c.glyph, nullptr);
      continue;
    }
    ASSERT_NE(c.glyph, nullptr);
    for (const std::string_view row : c.glyph->rows) {
      EXPECT_EQ(row.size(), c.width);
      EXPECT_EQ(row.find_first_not_of(std::string_view("\xDB ")), std::string_view::npos);
    }
  }
}

TEST(DrawGlyph, WritesEveryRowWholeInTheCurrentColourAndNothingAround) {
  TextConsole console;
  console.setTextMode();
  console.setColour(11);
  drawGlyph(console, *findDigitGlyph("8"), 3, 5);
  console.setColour(9);
  drawGlyph(console, *findDigitGlyph("2"), 3, 5);

  // The 2's trailing blanks wipe the 8's right edge in rows 5 and 6.
  EXPECT_EQ(cellsDrawn(console, 2, 4, 9, 12),
            "            \n"
            " ########## \n"
            "         ## \n"
            "         ## \n"
            " ########## \n"
            " ##         \n"
            " ##         \n"
            " ########## \n"
            "            \n");
  for (int row = 3; row <= 9; ++row) {
    for (int column = 5; column <= 14; ++column) {
      EXPECT_EQ(console.cellAt(row, column).colour, 9) << row << "," << column;
    }
  }
  // Every row ends with a line end: after the last one the cursor stands below the glyph.
  EXPECT_EQ(console.cursorRow(), 10);
  EXPECT_EQ(console.cursorColumn(), 1);
}

}  // namespace
