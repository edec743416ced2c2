#include "terminal/face_fit.h"

#include <algorithm>
#include <array>

#include "services/text_console.h"

namespace {
// Rows that nothing ever writes, neither the frame nor a pass nor the question nor the credit,
// in the order a shorter terminal leaves them out: the two under the face first, then the three
// between the Time line and the contact line, then the ones under the day-half word, the digits
// and the seconds bar. The one under the day-half word holds a fourth world clock's line, which
// goes with it: the compact faces show as many of those lines as fit.
constexpr std::array<int, consoleRows - fewestFaceRows> emptyRowsLeftOut = {30, 29, 2,  3,
                                                                            4,  27, 17, 9};
}  // namespace

std::vector<int> shownConsoleRows(int terminalRows) {
  if (terminalRows < fewestFaceRows) {
    return {};
  }
  const auto* const leftOutEnd = emptyRowsLeftOut.begin() + std::max(0, consoleRows - terminalRows);
  std::vector<int> shown;
  for (int row = 1; row <= consoleRows; ++row) {
    if (std::find(emptyRowsLeftOut.begin(), leftOutEnd, row) == leftOutEnd) {
      shown.push_back(row);
    }
  }
  return shown;
}

std::vector<std::string> tooSmallMessage(int columns, int rows, int width) {
  const std::string needs =
      "blockclock needs " + std::to_string(consoleColumns) + "x" + std::to_string(fewestFaceRows);
  const std::string found =
      "this terminal is " + std::to_string(columns) + "x" + std::to_string(rows);
  std::vector<std::string> lines = {needs + "; " + found};
  if (static_cast<int>(lines[0].size()) > width) {
    lines = {needs + ";", found};
  }
  // The clock runs on unseen, so the way out is the clock's own.
  lines.emplace_back("Press Esc, then Y, to leave");
  return lines;
}
