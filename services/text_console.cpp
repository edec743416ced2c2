#include "services/text_console.h"

#include <algorithm>
#include <utility>

#include "services/fatal.h"

namespace {
// Line ends on these rows scroll instead of moving down: row 30 lies outside the scrolling
// region and is reached only by moving the cursor there.
constexpr int lastScrollingRow = 29;
}  // namespace

void TextConsole::setTextMode() {
  cells_ = {};
  row_ = 1;
  column_ = 1;
  wrapPending_ = false;
  colour_ = 15;
}

void TextConsole::clearScreen() {
  for (auto row = cells_.begin(); row != cells_.begin() + lastScrollingRow; ++row) {
    row->fill(Cell{});
  }
  row_ = 1;
  column_ = 1;
  wrapPending_ = false;
}

void TextConsole::moveCursor(int row, int column) {
  if (row < 1 || row > consoleRows || column < 1 || column > consoleColumns) {
    illegalFunctionCall();
  }
  row_ = row;
  column_ = column;
  wrapPending_ = false;
}

void TextConsole::setColour(int colour) {
  if (colour < 0 || colour > 15) {
    illegalFunctionCall();
  }
  colour_ = colour;
}

void TextConsole::writeText(std::string_view text) {
  // A text that does not fit in what is left of the row starts on the next one, unless it
  // could not fit on any row anyway.
  const auto cellsLeft = static_cast<std::size_t>(consoleColumns + 1 - cursorColumn());
  if (text.size() > cellsLeft && cursorColumn() != 1) {
    lineEnd();
  }
  for (const char code : text) {
    putCharacter(code);
  }
}

void TextConsole::writeLine(std::string_view text) {
  writeText(text);
  lineEnd();
}

void TextConsole::putCharacter(char code) {
  if (wrapPending_) {
    lineEnd();
  }
  cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] =
      Cell{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(colour_)};
  if (column_ == consoleColumns) {
    wrapPending_ = true;
  } else {
    ++column_;
  }
}

void TextConsole::lineEnd() {
  wrapPending_ = false;
  column_ = 1;
  if (row_ >= lastScrollingRow) {
    std::move(cells_.begin() + 1, cells_.begin() + lastScrollingRow, cells_.begin());
    cells_[lastScrollingRow - 1].fill(Cell{});
    row_ = lastScrollingRow;
  } else {
    ++row_;
  }
}

std::string TextConsole::readKey() {
  if (keys_.empty()) {
    return {};
  }
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void TextConsole::pushKey(std::string keyText) { keys_.push_back(std::move(keyText)); }

std::string charText(int code) {
  if (code < 0 || code > 255) {
    illegalFunctionCall();
  }
  return std::string(1, static_cast<char>(code));
}
