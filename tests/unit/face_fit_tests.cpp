#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/face_fit.h"

namespace {

// "1 5-8 10" as the rows 1, 5, 6, 7, 8 and 10.
std::vector<int> rowsOf(const std::string& spans) {
  std::vector<int> rows;
  std::size_t at = 0;
  while (at < spans.size()) {
    std::size_t end = 0;
    const int first = std::stoi(spans.substr(at), &end);
    at += end;
    int last = first;
    if (at < spans.size() && spans[at] == '-') {
      last = std::stoi(spans.substr(++at), &end);
      at += end;
    }
    for (int row = first; row <= last; ++row) {
      rows.push_back(row);
    }
    while (at < spans.size() && spans[at] == ' ') {
      ++at;
    }
  }
  return rows;
}

TEST(ShownConsoleRows, ShortTerminalsLeaveOutTheEmptyRowsInTheirOrder) {
  struct Case {
    int terminalRows;
    const char* shown;  // console rows, top to bottom
  };
  const std::vector<Case> cases = {
      {100, "1-30"},
      {31, "1-30"},
      {30, "1-30"},
      {29, "1-29"},
      {28, "1-28"},
      {27, "1 3-28"},
      {26, "1 4-28"},
      {25, "1 5-28"},
      {24, "1 5-26 28"},
      {23, "1 5-16 18-26 28"},
      {22, "1 5-8 10-16 18-26 28"},
      {21, ""},
      {1, ""},
      {0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shownConsoleRows(c.terminalRows), rowsOf(c.shown))
        << c.terminalRows << " terminal rows";
  }
}

TEST(TooSmallMessage, NamesBothSizesAndTheWayOutInLinesThatFit) {
  struct Case {
    int columns;
    int rows;
    int width;  // what the message is drawn in
    std::vector<std::string> lines;
  };
  const std::string leave = "Press Esc, then Y, to leave";
  const std::vector<Case> cases = {
      {80, 21, 80, {"blockclock needs 80x22; this terminal is 80x21", leave}},
      {79, 30, 79, {"blockclock needs 80x22; this terminal is 79x30", leave}},
      // 45 characters: they just fit in 45 columns, and come in two in 44.
      {45, 5, 45, {"blockclock needs 80x22; this terminal is 45x5", leave}},
      {44, 5, 44, {"blockclock needs 80x22;", "this terminal is 44x5", leave}},
      // A terminal that says it is 0x0, drawn in the 80 columns of its terminal type.
      {0, 0, 80, {"blockclock needs 80x22; this terminal is 0x0", leave}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tooSmallMessage(c.columns, c.rows, c.width), c.lines) << c.columns << "x" << c.rows;
  }
}

}  // namespace
