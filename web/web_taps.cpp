#include "web/web_taps.h"

#include <string_view>

namespace {
// The exit question as it shows on row 19 from column 2, "Yes" in columns 16 to 18 and "No" in
// 21 and 22. Only the characters are compared: the question is the question in any colour.
constexpr int questionRow = 19;
constexpr int questionColumn = 2;
constexpr std::string_view questionText = "Are you sure? Yes  No";
// A finger needs a target of 44 CSS pixels each way (the usual touch guideline). On a phone 390
// pixels wide a cell is 4.9 by 9.8 of them: "Yes" is taken from ten columns, from the "sure" of
// the question to the first blank after it, so that "No" keeps as many from column 20 on, and
// from five rows, the blank row under the digits to the second row under the question (the rule
// of row 18 and blanks beside the day-half word answer nothing else). Anywhere else is No.
constexpr int yesFirstColumn = 10;
constexpr int yesLastColumn = 19;
constexpr int yesFirstRow = 17;
constexpr int yesLastRow = 21;
// The big digits stand on rows 10 to 16; the blank row above and below them is theirs too.
constexpr int digitsFirstRow = 9;
constexpr int digitsLastRow = 17;

bool questionShows(const TextConsole& console) {
  for (std::size_t i = 0; i < questionText.size(); ++i) {
    const int column = questionColumn + static_cast<int>(i);
    if (console.cellAt(questionRow, column).code != static_cast<unsigned char>(questionText[i])) {
      return false;
    }
  }
  return true;
}
}  // namespace

std::string keyTextForTap(const TextConsole& console, int row, int column, bool counting) {
  if (!questionShows(console)) {
    const bool onDigits = row >= digitsFirstRow && row <= digitsLastRow;
    return counting && onDigits ? " " : "\x1b";
  }
  const bool onYes = row >= yesFirstRow && row <= yesLastRow && column >= yesFirstColumn &&
                     column <= yesLastColumn;
  return onYes ? "y" : "n";
}
