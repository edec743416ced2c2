#include "web/web_taps.h"

#include <string_view>

namespace {
// The exit question as it shows on row 19 from column 2, "Yes" in columns 16 to 18. Only the
// characters are compared: the question is the question in any colour.
constexpr int questionRow = 19;
constexpr int questionColumn = 2;
constexpr std::string_view questionText = "Are you sure? Yes  No";
constexpr int yesFirstColumn = 16;
constexpr int yesLastColumn = 18;
// A finger is taller than a row: a tap on the row above or below "Yes" is taken for it too. Both
// hold nothing that answers (the rule of row 18, blanks on row 20).
constexpr int yesRowsAround = 1;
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
  const bool onYes = row >= questionRow - yesRowsAround && row <= questionRow + yesRowsAround &&
                     column >= yesFirstColumn && column <= yesLastColumn;
  return onYes ? "y" : "n";
}
