#include "tests/support/big_digits.h"

#include <array>
#include <string_view>

namespace {
// The ten digits as they are drawn, '#' for a lit cell, written out by hand.
// clang-format off
constexpr std::array<std::array<std::string_view, 7>, 10> digitShapes = {{
    {"##########", "##      ##", "##      ##", "##      ##", "##      ##", "##      ##", "##########"},
    {"        ##", "        ##", "        ##", "        ##", "        ##", "        ##", "        ##"},
    {"##########", "        ##", "        ##", "##########", "##        ", "##        ", "##########"},
    {"##########", "        ##", "        ##", "##########", "        ##", "        ##", "##########"},
    {"##      ##", "##      ##", "##      ##", "##########", "        ##", "        ##", "        ##"},
    {"##########", "##        ", "##        ", "##########", "        ##", "        ##", "##########"},
    {"##########", "##        ", "##        ", "##########", "##      ##", "##      ##", "##########"},
    {"##########", "##      ##", "##      ##", "        ##", "        ##", "        ##", "        ##"},
    {"##########", "##      ##", "##      ##", "##########", "##      ##", "##      ##", "##########"},
    {"##########", "##      ##", "##      ##", "##########", "        ##", "        ##", "##########"},
}};
// clang-format on
constexpr std::array<int, 6> fieldColumns = {2, 14, 30, 42, 58, 70};

char digitAt(const Face& face, int left) {
  std::array<std::string, 7> lit;
  for (int row = 0; row < 7; ++row) {
    const std::string colours = face.rowColours(10 + row);
    for (int column = left; column < left + 10; ++column) {
      const std::size_t at = static_cast<std::size_t>(column - 1);
      lit[static_cast<std::size_t>(row)] += at < colours.size() && colours[at] != '.' ? '#' : ' ';
    }
  }
  for (std::size_t digit = 0; digit < digitShapes.size(); ++digit) {
    bool same = true;
    for (std::size_t row = 0; row < 7 && same; ++row) {
      same = lit[row] == digitShapes[digit][row];
    }
    if (same) {
      return static_cast<char>('0' + digit);
    }
  }
  return '?';
}
}  // namespace

std::string sixDigitsOf(const Face& face) {
  std::string text;
  for (std::size_t i = 0; i < fieldColumns.size(); ++i) {
    if (i == 2 || i == 4) {
      text += ':';
    }
    text += digitAt(face, fieldColumns[i]);
  }
  return text;
}

std::string sixDigitsOf(const TextConsole& console) { return sixDigitsOf(faceOf(console)); }
