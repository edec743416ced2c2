#include "terminal/face_rows.h"

#include <algorithm>
#include <array>

#include "services/text_console.h"

namespace {
// Rows that nothing ever writes, neither the frame nor a pass nor the question nor the credit,
// in the order a shorter terminal leaves them out: the two under the face first, then the three
// between the Time line and the contact line, then the ones under the day-half word, the digits
// and the seconds bar.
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
