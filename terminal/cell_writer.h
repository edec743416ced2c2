#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <string>

#include "terminal/cell_look.h"

// Writes the cells that changed since the last update straight to the terminal, with the
// terminal's own capabilities, in one write. ncurses paints the whole screen after a start, a
// resize or a continue; the updates in between bypass it because ncurses sends the background
// again with every change of colour and resets the attributes after every update, which would
// be a fifth of what a second costs.
//
// The writer keeps what the terminal's pen and cursor are since its last write. Before ncurses
// draws again, handBack() leaves the attributes at normal; after it has drawn, forget() makes the
// writer set the pen and the cursor afresh.
class CellWriter {
 public:
  // Reads the capabilities of the terminal that ncurses has set up, which shows `colours`
  // colours (0 for none) and is written through the descriptor `output`. False when the writer
  // cannot draw on it: then ncurses draws every update.
  bool start(int colours, int output);

  void setScreenSize(int rows, int columns) {
    screenRows_ = rows;
    screenColumns_ = columns;
  }

  // One cell at a screen position counted from 0, as it looks; with `ownStroke`, after a move
  // even where the cursor stands already, so that the terminal draws it by itself. False, with
  // nothing written, for the bottom right cell of a terminal that would scroll when it is
  // written: that needs ncurses.
  bool put(int row, int column, const CellLook& look, bool ownStroke = false);
  // After the cells put since the last flush, moves the cursor to rest at a screen position;
  // nothing when none was put.
  void parkCursor(int row, int column) {
    if (!pending_.empty()) {
      moveTo(row, column, false);
    }
  }
  // Sends what put() gathered, in one write.
  void flush();

  // Leaves the terminal's attributes at normal and sends all that waits, for ncurses to go on;
  // with `whatever`, even when nothing the writer wrote changed them.
  void handBack(bool whatever = false);
  // The terminal's pen and cursor are unknown again (ncurses has drawn).
  void forget();

 private:
  void moveTo(int row, int column, bool always);
  void setPen(const CellLook& look);
  void setLineDrawing(bool on);
  void append(const char* capability);
  // A colour set through `capability`, kept expanded in `kept` for the palette's sixteen.
  void appendColour(std::array<std::string, 16>& kept, const char* capability, int colour);
  void appendCharacter(wchar_t character);

  // The terminal's capabilities, nullptr where it has none.
  const char* moveCursor_ = nullptr;
  const char* moveToColumn_ = nullptr;
  const char* setForeground_ = nullptr;
  const char* setBackground_ = nullptr;
  const char* allAttributesOff_ = nullptr;
  const char* boldOn_ = nullptr;
  const char* reverseOn_ = nullptr;
  const char* lineDrawingOn_ = nullptr;
  const char* lineDrawingOff_ = nullptr;
  // Whether turning all attributes off also leaves the line-drawing set (xterm's and tmux's do).
  bool offEndsLineDrawing_ = false;

  int output_ = -1;
  std::string pending_;
  int colours_ = 0;
  bool scrollsAtLastCell_ = false;
  int screenRows_ = 0;
  int screenColumns_ = 0;
  // Where the cursor stands, -1 when unknown (as after a character in the last column).
  int cursorRow_ = -1;
  int cursorColumn_ = -1;
  // The pen as last set; unknown until it is set after a forget().
  bool penKnown_ = false;
  int penForeground_ = -1;
  int penBackground_ = -1;
  bool penBold_ = false;
  bool penReverse_ = false;
  // In the line-drawing set or not; unknown after the attributes went off where that may not
  // have left it.
  enum class Set { plain, lineDrawing, unknown };
  Set penSet_ = Set::unknown;
  bool dirty_ = false;  // something was written since the last handBack()

  // Expanding a capability (tiparm, then tputs) was a third of what a second's update cost.
  // Where the terminal's moves are the ANSI ones, as on nearly every terminal, the writer
  // formats them itself; the same few colours come back every second and are kept expanded.
  bool ansiMoves_ = false;
  bool ansiColumnMoves_ = false;
  std::array<std::string, 16> keptForegrounds_{};
  std::array<std::string, 16> keptBackgrounds_{};
  // The locale's bytes of the characters seen, kept for the same reason: the face has few.
  struct KeptCharacter {
    wchar_t character = 0;
    std::size_t length = 0;
    char bytes[MB_LEN_MAX] = {};
  };
  std::array<KeptCharacter, 64> keptCharacters_{};
};
