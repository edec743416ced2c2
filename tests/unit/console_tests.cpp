#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/text_console.h"

namespace {

// Every row starts with its own number, so a scroll shows where each row went.
TextConsole numberedConsole() {
  TextConsole console;
  console.setTextMode();
  for (int row = 1; row <= consoleRows; ++row) {
    console.moveCursor(row, 1);
    console.writeText("r" + std::to_string(row));
  }
  return console;
}

std::string cellsOf(const TextConsole& console, int row, int column, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += static_cast<char>(console.cellAt(row, column + i).code);
  }
  return text;
}

struct Expected {
  int row;
  int column;
  std::string text;
};

struct WriteCase {
  const char* name;
  int row;
  int column;
  std::string text;
  bool withLineEnd;
  int cursorRow;
  int cursorColumn;  // 81: past the end of the row
  std::vector<Expected> cells;
};

TEST(TextConsole, WritingFollowsTheCursorWrapAndScrollRules) {
  const std::string eighty(80, 'x');
  const std::vector<WriteCase> cases = {
      {"80 characters with a line end at (28,1) fill the row and stop at (29,1)",
       28,
       1,
       eighty,
       true,
       29,
       1,
       {{28, 1, eighty}, {1, 1, "r1 "}, {29, 1, "r29"}}},
      {"one character with a line end in column 80 goes to (8,1)",
       7,
       80,
       "Z",
       true,
       8,
       1,
       {{7, 80, "Z"}, {7, 1, "r7"}}},
      {"a character in column 80 leaves the cursor past the end",
       5,
       79,
       "ab",
       false,
       5,
       81,
       {{5, 79, "ab"}, {6, 1, "r6"}}},
      {"a text longer than the cells left starts on the next row",
       5,
       79,
       "abc",
       false,
       6,
       4,
       {{5, 79, "  "}, {6, 1, "abc"}}},
      {"a text that fits no row runs on from column 1 without a first line end",
       3,
       1,
       std::string(85, 'y'),
       false,
       4,
       6,
       {{3, 1, std::string(80, 'y')}, {4, 1, "yyyyy   "}}},
      {"from mid-row, an overlong text starts on the next row and wraps",
       3,
       10,
       std::string(85, 'y'),
       false,
       5,
       6,
       {{3, 1, "r3       "},
        {3, 10, std::string(71, ' ')},
        {4, 1, std::string(80, 'y')},
        {5, 1, "yyyyy"}}},
      {"a line end on row 29 scrolls rows 1-29 up and blanks row 29",
       29,
       1,
       "end",
       true,
       29,
       1,
       {{1, 1, "r2 "}, {27, 1, "r28"}, {28, 1, "end"}, {29, 1, "   "}, {30, 1, "r30"}}},
      {"a line end on row 30 scrolls rows 1-29 and leaves row 30 alone",
       30,
       5,
       "z",
       true,
       29,
       1,
       {{1, 1, "r2 "}, {28, 1, "r29"}, {29, 1, "   "}, {30, 1, "r30 z"}}},
      {"an empty text moves nothing", 12, 40, "", false, 12, 40, {{12, 1, "r12"}}},
      {"an empty line is a line end", 12, 40, "", true, 13, 1, {{12, 1, "r12"}}},
  };
  for (const WriteCase& test : cases) {
    SCOPED_TRACE(test.name);
    TextConsole console = numberedConsole();
    console.moveCursor(test.row, test.column);
    if (test.withLineEnd) {
      console.writeLine(test.text);
    } else {
      console.writeText(test.text);
    }
    EXPECT_EQ(console.cursorRow(), test.cursorRow);
    EXPECT_EQ(console.cursorColumn(), test.cursorColumn);
    for (const Expected& cell : test.cells) {
      EXPECT_EQ(cellsOf(console, cell.row, cell.column, static_cast<int>(cell.text.size())),
                cell.text)
          << "at (" << cell.row << ", " << cell.column << ")";
    }
  }
}

TEST(TextConsole, AfterColumn80TheNextCharacterAndTheLineEndMoveOneRowTogether) {
  TextConsole console = numberedConsole();
  console.moveCursor(9, 80);
  console.writeText("a");
  console.writeText("b");
  EXPECT_EQ(cellsOf(console, 10, 1, 3), "b10");
  EXPECT_EQ(console.cursorColumn(), 2);

  console.moveCursor(9, 80);
  console.writeLine("c");
  EXPECT_EQ(console.cursorRow(), 10);
  EXPECT_EQ(console.cursorColumn(), 1);
}

TEST(TextConsole, EachCharacterKeepsTheColourItWasWrittenIn) {
  TextConsole console;
  console.setTextMode();
  EXPECT_EQ(console.colour(), 15);
  console.moveCursor(2, 3);
  console.setColour(4);
  console.writeText("R");
  console.setColour(11);
  console.writeText("C");
  EXPECT_EQ(console.cellAt(2, 3), (Cell{'R', 4}));
  EXPECT_EQ(console.cellAt(2, 4), (Cell{'C', 11}));
}

TEST(TextConsole, ClearingBlanksRowsOneTo29AndHomesTheCursor) {
  TextConsole console = numberedConsole();
  console.moveCursor(17, 33);
  console.clearScreen();
  EXPECT_EQ(cellsOf(console, 1, 1, 3), "   ");
  EXPECT_EQ(cellsOf(console, 29, 1, 3), "   ");
  EXPECT_EQ(cellsOf(console, 30, 1, 3), "r30");
  EXPECT_EQ(console.cursorRow(), 1);
  EXPECT_EQ(console.cursorColumn(), 1);

  console.setColour(3);
  console.setTextMode();
  EXPECT_EQ(cellsOf(console, 30, 1, 3), "   ");
  EXPECT_EQ(console.colour(), 15);
}

TEST(TextConsole, KeysComeOutOldestFirstInTheirThreeForms) {
  TextConsole console;
  EXPECT_EQ(console.readKey(), "");
  console.pushKey("a");
  console.pushKey(std::string("\0H", 2));
  console.pushKey(charText(27));
  EXPECT_EQ(console.readKey(), "a");
  EXPECT_EQ(console.readKey(), std::string("\0H", 2));
  EXPECT_EQ(console.readKey(), "\x1b");
  EXPECT_EQ(console.readKey(), "");
  EXPECT_EQ(charText(219), "\xDB");
  EXPECT_EQ(charText(0), std::string(1, '\0'));
}

TEST(TextConsoleDeathTest, OutOfRangeArgumentsAreAnIllegalFunctionCall) {
  const auto illegal = testing::ExitedWithCode(1);
  TextConsole console;
  EXPECT_EXIT(console.moveCursor(0, 1), illegal, "^Illegal function call\n$");
  EXPECT_EXIT(console.moveCursor(31, 1), illegal, "Illegal function call");
  EXPECT_EXIT(console.moveCursor(1, 0), illegal, "Illegal function call");
  EXPECT_EXIT(console.moveCursor(1, 81), illegal, "Illegal function call");
  EXPECT_EXIT(console.setColour(-1), illegal, "Illegal function call");
  EXPECT_EXIT(console.setColour(16), illegal, "Illegal function call");
  EXPECT_EXIT(charText(-1), illegal, "Illegal function call");
  EXPECT_EXIT(charText(256), illegal, "Illegal function call");
}

}  // namespace
