#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/face_rows.h"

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

}  // namespace
