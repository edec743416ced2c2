// The pane reader of the end-to-end tests: colours read back as the clock numbers them, and the
// grid cut out where the clock centres it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/pane_capture.h"

TEST(PaneCapture, ColoursReadBackInTheClocksNumbering) {
  struct Case {
    const char* label;
    std::string captured;
    std::string colours;  // one digit per cell of the first row, as in the face fixtures
  };
  // tmux writes a colour as it was set: 30-37, 90-97, an index of 256, or bold over a dark one.
  const std::vector<Case> cases = {
      {"dark colours", "\x1b[30mk\x1b[31mr\x1b[32mg\x1b[33my\x1b[34mb\x1b[35mm\x1b[36mc\x1b[37mw",
       "04261537"},
      {"bright colours", "\x1b[90mk\x1b[91mr\x1b[92mg\x1b[93my\x1b[94mb\x1b[95mm\x1b[96mc\x1b[97mw",
       "8cae9dbf"},
      {"256-colour indexes", "\x1b[38;5;4mb\x1b[38;5;12mB\x1b[38:5:6mc\x1b[38;5;100mx", "193?"},
      {"bold brightens", "\x1b[1m\x1b[34mb\x1b[22mb\x1b[1;31mr\x1b[0m\x1b[31mr", "91c4"},
      {"resets", "\x1b[32mg\x1b[mx\x1b[32mg\x1b[0mx\x1b[32mg\x1b[39mx", "2?2?2?"},
      {"blanks, and a blank on a colour", "\x1b[40m\x1b[36m \x1b[46mc \x1b[49;33my", ".336"},
      {"other attributes", "\x1b[4;35mm\x1b[7mm\x1b[24;27m\x1b[38;2;1;2;3mx\x1b[36mc", "55?3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Face grid = clockGrid(parsePaneCapture(c.captured + "\n", 80, 30));
    EXPECT_EQ(grid.rowColours(1), c.colours + std::string(80 - c.colours.size(), '.'));
  }
}

TEST(PaneCapture, GridIsCutWhereTheClockCentresIt) {
  // 84x33 puts the grid one row down and two columns in; the rows around it are not the clock's.
  std::string captured = "outside\n  \x1b[92m\u2588\x1b[93m\u2500\u2510\x1b[0m\n";
  for (int row = 2; row < 31; ++row) {
    captured += row == 30 ? "  \x1b[32mend\n" : "\n";
  }
  captured += "outside\n";
  const Face grid = clockGrid(parsePaneCapture(captured, 84, 33));
  const std::string blankRow(80, ' ');
  const std::string blankColours(80, '.');
  std::string characters = "\u2588\u2500\u2510" + blankRow.substr(3) + "\n";
  std::string colours = "aee" + blankColours.substr(3) + "\n";
  for (int row = 2; row < 30; ++row) {
    characters += blankRow + "\n";
    colours += blankColours + "\n";
  }
  characters += "end" + blankRow.substr(3) + "\n";
  colours += "222" + blankColours.substr(3) + "\n";
  EXPECT_EQ(grid.characters, characters);
  EXPECT_EQ(grid.colours, colours);
  EXPECT_EQ(grid.rowCharacters(30), "end" + blankRow.substr(3));

  // A pane smaller than the grid: it starts at the corner, and what the pane lacks is blank.
  const Face small = clockGrid(parsePaneCapture("\x1b[94mab\nc\n", 2, 2));
  EXPECT_EQ(small.rowCharacters(1), "ab" + blankRow.substr(2));
  EXPECT_EQ(small.rowColours(1), "99" + blankColours.substr(2));
  EXPECT_EQ(small.rowColours(2), "9" + blankColours.substr(1));
  EXPECT_EQ(small.rowCharacters(3), blankRow);
}

TEST(PaneCapture, SolidBlocksAndLineDrawingReadAsTheyShow) {
  struct Case {
    const char* label;
    std::string captured;
    std::string characters;  // the first row, trailing blanks dropped
    std::string colours;
  };
  const std::vector<Case> cases = {
      {"spaces on colours", "\x1b[46m \x1b[106m \x1b[40m \x1b[49m \x1b[48;5;12m \x1b[48:5:1m ",
       "\u2588\u2588  \u2588\u2588", "3b..94"},
      {"reversed spaces, bold ones bright", "\x1b[7;36m \x1b[1m \x1b[27m \x1b[0m\x1b[7;92m ",
       "\u2588\u2588 \u2588", "3b.a"},
      {"text on a colour keeps its own", "\x1b[46;33my\x1b[7mr", "yr", "66"},
      {"tmux's shift out and in", "\x1b[32m\x0elqkxmj\x0fq",
       "\u250c\u2500\u2510\u2502\u2514\u2518q", "2222222"},
      {"designated sets", "\x1b(0tuvwn\x1b(Bx", "\u251c\u2524\u2534\u252c\u253cx", "??????"},
      {"a reset leaves the set alone", "\x0e\x1b[mq\x1b[32mq\x0fq", "\u2500\u2500q", "?22"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Face grid = clockGrid(parsePaneCapture(c.captured + "\n", 80, 30));
    std::string characters = grid.rowCharacters(1);
    characters.erase(characters.find_last_not_of(' ') + 1);
    EXPECT_EQ(characters, c.characters);
    EXPECT_EQ(grid.rowColours(1), c.colours + std::string(80 - c.colours.size(), '.'));
  }
}
