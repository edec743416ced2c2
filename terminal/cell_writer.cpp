#include "terminal/cell_writer.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {
// A string capability of the terminal, or nullptr when it has none.
const char* capability(const char* name) {
  char* value = tigetstr(name);
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

// tputs hands over one character at a time to a plain function; this is where they go.
std::string* gathering = nullptr;
int gather(int character) {
  gathering->push_back(static_cast<char>(character));
  return character;
}

// A capability's bytes as the terminal is sent them, padding and all, added to `bytes`.
void expandInto(std::string& bytes, const char* sequence) {
  gathering = &bytes;
  tputs(sequence, 1, gather);
  gathering = nullptr;
}

// ESC [ row ; column H, or ESC [ column G, counted from 1.
void appendAnsiMove(std::string& bytes, int row, int column) {
  char text[32];
  const int length = row < 0 ? std::snprintf(text, sizeof text, "\x1b[%dG", column + 1)
                             : std::snprintf(text, sizeof text, "\x1b[%d;%dH", row + 1, column + 1);
  bytes.append(text, static_cast<std::size_t>(length));
}

// Whether a move capability comes out as the ANSI move at a few places, one near each end of
// what a terminal can have. A row of -1 asks about the move within the row.
bool expandsAsAnsi(const char* capability, bool withRow) {
  if (capability == nullptr) {
    return false;
  }
  const int places[][2] = {{0, 0}, {9, 41}, {299, 999}};
  for (const auto& place : places) {
    std::string expanded;
    expandInto(expanded,
               withRow ? tiparm(capability, place[0], place[1]) : tiparm(capability, place[1]));
    std::string ansi;
    appendAnsiMove(ansi, withRow ? place[0] : -1, place[1]);
    if (expanded != ansi) {
      return false;
    }
  }
  return true;
}
}  // namespace

bool CellWriter::start(int colours, int output) {
  output_ = output;
  moveCursor_ = capability("cup");
  moveToColumn_ = capability("hpa");
  setForeground_ = capability("setaf");
  setBackground_ = capability("setab");
  allAttributesOff_ = capability("sgr0");
  boldOn_ = capability("bold");
  reverseOn_ = capability("rev");
  lineDrawingOn_ = capability("smacs");
  lineDrawingOff_ = capability("rmacs");
  offEndsLineDrawing_ =
      lineDrawingOff_ == nullptr ||
      (allAttributesOff_ != nullptr && std::strstr(allAttributesOff_, lineDrawingOff_) != nullptr);
  // A terminal that wraps at once after the last column scrolls when its last cell is written.
  scrollsAtLastCell_ = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  colours_ = colours;
  ansiMoves_ = expandsAsAnsi(moveCursor_, true);
  ansiColumnMoves_ = expandsAsAnsi(moveToColumn_, false);
  keptForegrounds_ = {};
  keptBackgrounds_ = {};
  keptCharacters_ = {};
  forget();
  // Colours only through the ANSI capabilities; a terminal with older ones is left to ncurses.
  const bool coloursSettable = setForeground_ != nullptr && setBackground_ != nullptr;
  return moveCursor_ != nullptr && allAttributesOff_ != nullptr &&
         (colours_ == 0 || coloursSettable);
}

void CellWriter::append(const char* sequence) {
  if (sequence == nullptr) {
    return;
  }
  expandInto(pending_, sequence);
}

void CellWriter::appendColour(std::array<std::string, 16>& kept, const char* capability,
                              int colour) {
  if (static_cast<std::size_t>(colour) < kept.size()) {
    std::string& expanded = kept[static_cast<std::size_t>(colour)];
    if (expanded.empty()) {
      expandInto(expanded, tiparm(capability, colour));
    }
    pending_ += expanded;
  } else {
    append(tiparm(capability, colour));
  }
}

void CellWriter::moveTo(int row, int column, bool always) {
  if (!always && row == cursorRow_ && column == cursorColumn_) {
    return;
  }
  if (row == cursorRow_ && cursorColumn_ >= 0 && moveToColumn_ != nullptr) {
    if (ansiColumnMoves_) {
      appendAnsiMove(pending_, -1, column);
    } else {
      append(tiparm(moveToColumn_, column));
    }
  } else if (ansiMoves_) {
    appendAnsiMove(pending_, row, column);
  } else {
    append(tiparm(moveCursor_, row, column));
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

void CellWriter::setPen(const CellLook& look) {
  // A space shows nothing but its background (unless reversed): the foreground and bold of the
  // pen may stay whatever they are.
  const bool ink = look.character != L' ' || look.reverse;
  const bool bold = look.bold && ink;
  // Bold and reverse go off only with all attributes, the colours with them.
  if (!penKnown_ || (penBold_ && !bold && ink) || (penReverse_ && !look.reverse)) {
    append(allAttributesOff_);
    penKnown_ = true;
    penBold_ = false;
    penReverse_ = false;
    penForeground_ = -1;
    penBackground_ = -1;
    penSet_ = offEndsLineDrawing_ ? Set::plain : Set::unknown;
  }
  if (colours_ > 0 && look.background >= 0 && look.background != penBackground_) {
    appendColour(keptBackgrounds_, setBackground_, look.background);
    penBackground_ = look.background;
  }
  if (bold && !penBold_) {
    append(boldOn_);
    penBold_ = true;
  }
  if (look.reverse && !penReverse_) {
    append(reverseOn_);
    penReverse_ = true;
  }
  if (colours_ > 0 && ink && look.foreground >= 0 && look.foreground != penForeground_) {
    appendColour(keptForegrounds_, setForeground_, look.foreground);
    penForeground_ = look.foreground;
  }
  setLineDrawing(look.lineDrawing);
}

void CellWriter::setLineDrawing(bool on) {
  if (on && penSet_ != Set::lineDrawing) {
    append(lineDrawingOn_);
    penSet_ = Set::lineDrawing;
  } else if (!on && penSet_ != Set::plain) {
    append(lineDrawingOff_);
    penSet_ = Set::plain;
  }
}

void CellWriter::appendCharacter(wchar_t character) {
  KeptCharacter& kept =
      keptCharacters_[static_cast<std::size_t>(character) % keptCharacters_.size()];
  if (kept.length == 0 || kept.character != character) {
    std::mbstate_t state{};
    kept.length = std::wcrtomb(kept.bytes, character, &state);
    if (kept.length == static_cast<std::size_t>(-1)) {
      kept.bytes[0] = ' ';  // a character the locale cannot write
      kept.length = 1;
    }
    kept.character = character;
  }
  pending_.append(kept.bytes, kept.length);
}

bool CellWriter::put(int row, int column, const CellLook& look, bool ownStroke) {
  if (scrollsAtLastCell_ && row == screenRows_ - 1 && column == screenColumns_ - 1) {
    return false;
  }
  moveTo(row, column, ownStroke);
  setPen(look);
  if (look.lineDrawing) {
    // The set's letter as a byte of its own, whatever the locale makes of it.
    pending_.push_back(static_cast<char>(look.character));
  } else {
    appendCharacter(look.character);
  }
  dirty_ = true;
  // After the last column the terminal may or may not have moved on: the next cell says where
  // it goes.
  cursorColumn_ = column + 1 < screenColumns_ ? column + 1 : -1;
  return true;
}

void CellWriter::flush() {
  std::size_t sent = 0;
  while (sent < pending_.size()) {
    const ssize_t count = write(output_, pending_.data() + sent, pending_.size() - sent);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      break;  // the terminal is gone; the wait for keys notices
    }
    sent += static_cast<std::size_t>(count);
  }
  pending_.clear();
}

void CellWriter::handBack(bool whatever) {
  if (dirty_ || whatever) {
    append(allAttributesOff_);
    if (!offEndsLineDrawing_ && (whatever || penSet_ != Set::plain)) {
      append(lineDrawingOff_);
    }
    dirty_ = false;
  }
  flush();
  forget();
}

void CellWriter::forget() {
  cursorRow_ = -1;
  cursorColumn_ = -1;
  penKnown_ = false;
}
