#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

inline constexpr int consoleRows = 30;
inline constexpr int consoleColumns = 80;

// The key text a back end gives for a request to close the program's window: to the clock it is
// Esc, to the exit question it is Yes. Code 0 and a scan code no PC key has.
inline constexpr std::string_view closeRequestKey{"\0\xFF", 2};

// One character cell: a code page 437 code drawn in a foreground colour on black.
struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t colour = 0;
  bool operator==(const Cell&) const = default;
};

// The clock's screen and keyboard: an in-memory 80x30 grid with a cursor, and a queue of key
// texts. The program draws into it; a back end presents it and feeds it keys.
class TextConsole {
 public:
  void setTextMode();
  void clearScreen();
  void moveCursor(int row, int column);
  void setColour(int colour);
  void writeText(std::string_view text);
  void writeLine(std::string_view text);
  // An empty text when no key waits; else the oldest key: one code page 437 character, or
  // code 0 followed by the scan code for a key without a character.
  std::string readKey();
  // The oldest key without taking it; an empty text when none waits.
  std::string_view nextKey() const {
    return keys_.empty() ? std::string_view() : std::string_view(keys_.front());
  }

  // The back end's side.
  void pushKey(std::string keyText);
  bool keyWaiting() const { return !keys_.empty(); }
  std::size_t keysWaiting() const { return keys_.size(); }
  const Cell& cellAt(int row, int column) const {
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  }
  const std::array<Cell, consoleColumns>& rowAt(int row) const {
    return cells_[static_cast<std::size_t>(row - 1)];
  }
  int cursorRow() const { return row_; }
  // Column 81 once a character went into column 80: the cursor stands past the row's end.
  int cursorColumn() const { return wrapPending_ ? consoleColumns + 1 : column_; }
  int colour() const { return colour_; }

 private:
  void lineEnd();
  void putCharacter(char code);

  std::array<std::array<Cell, consoleColumns>, consoleRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  bool wrapPending_ = false;
  int colour_ = 15;
  std::deque<std::string> keys_;
};

// The one-character text of a code page 437 code, 0 to 255.
std::string charText(int code);
