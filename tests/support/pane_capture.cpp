#include "tests/support/pane_capture.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {
constexpr int gridRows = 30;
constexpr int gridColumns = 80;

// The terminal's colours 0..7 (black, red, green, yellow, blue, magenta, cyan, white) as the
// clock's numbers: the PC orders them black, blue, green, cyan, red, magenta, brown, light grey.
constexpr std::array<int, 8> clockColourOf = {0, 4, 2, 6, 1, 5, 3, 7};

// The attributes of the characters that follow, as far as the face needs them.
struct Pen {
  // The terminal's colour numbers 0..255; -1 the default or a direct colour.
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
  // In the line-drawing set: shifted out (SO, as tmux writes a cell of that set) or ESC ( 0.
  bool lineDrawing = false;
};

// A terminal colour number as the clock numbers the palette, -1 outside it.
int clockColourOf256(int colour, bool bold) {
  if (colour < 0 || colour > 15) {
    return -1;
  }
  const int base = clockColourOf[static_cast<std::size_t>(colour % 8)];
  return colour >= 8 || bold ? base + 8 : base;
}

int clockColour(const Pen& pen) { return clockColourOf256(pen.foreground, pen.bold); }

// The characters of the line-drawing set (DEC's special graphics) that a terminal's acsc names
// for lines, corners and tees, as Unicode.
std::string lineDrawingCharacter(char letter) {
  switch (letter) {
    case 'j':
      return "\u2518";  // ┘
    case 'k':
      return "\u2510";  // ┐
    case 'l':
      return "\u250c";  // ┌
    case 'm':
      return "\u2514";  // └
    case 'n':
      return "\u253c";  // ┼
    case 'q':
      return "\u2500";  // ─
    case 't':
      return "\u251c";  // ├
    case 'u':
      return "\u2524";  // ┤
    case 'v':
      return "\u2534";  // ┴
    case 'w':
      return "\u252c";  // ┬
    case 'x':
      return "\u2502";  // │
    case 'a':
      return "\u2592";  // ▒
    default:
      return std::string(1, letter);
  }
}

// A cell as it shows: a space on a colour other than black, or a reversed space, is a solid
// block of that colour.
ScreenCell shownCell(std::string text, const Pen& pen) {
  if (text == " " && pen.reverse) {
    return ScreenCell{"\u2588", clockColour(pen)};
  }
  if (text == " " && pen.background > 0) {
    return ScreenCell{"\u2588", clockColourOf256(pen.background, false)};
  }
  if (pen.lineDrawing && text.size() == 1) {
    text = lineDrawingCharacter(text[0]);
  }
  return ScreenCell{std::move(text), clockColour(pen)};
}

// A cell's colour as a face text writes it: '.' for a blank cell, whose colour cannot be seen,
// '?' for a colour outside the clock's palette.
char colourDigit(const ScreenCell& cell) {
  if (cell.text == " ") {
    return '.';
  }
  return cell.colour < 0 ? '?' : "0123456789abcdef"[cell.colour];
}

// "38;5;12" and "38:5:12" both become {{38, 5, 12}}; "1;31" becomes {{1}, {31}}. An empty
// parameter means 0, as in "\e[m".
std::vector<std::vector<int>> sgrGroups(std::string_view parameters) {
  std::vector<std::vector<int>> groups(1, std::vector<int>(1, 0));
  for (const char character : parameters) {
    if (character == ';') {
      groups.emplace_back(1, 0);
    } else if (character == ':') {
      groups.back().push_back(0);
    } else if (character >= '0' && character <= '9') {
      int& value = groups.back().back();
      value = value * 10 + (character - '0');
    }
  }
  return groups;
}

void applySgr(std::string_view parameters, Pen& pen) {
  const std::vector<std::vector<int>> groups = sgrGroups(parameters);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const int code = groups[i][0];
    if (code == 0) {
      pen = Pen{.lineDrawing = pen.lineDrawing};
    } else if (code == 1) {
      pen.bold = true;
    } else if (code == 22) {
      pen.bold = false;
    } else if (code == 7) {
      pen.reverse = true;
    } else if (code == 27) {
      pen.reverse = false;
    } else if (code >= 30 && code <= 37) {
      pen.foreground = code - 30;
    } else if (code == 39) {
      pen.foreground = -1;
    } else if (code >= 90 && code <= 97) {
      pen.foreground = code - 90 + 8;
    } else if (code >= 40 && code <= 47) {
      pen.background = code - 40;
    } else if (code == 49) {
      pen.background = -1;
    } else if (code >= 100 && code <= 107) {
      pen.background = code - 100 + 8;
    } else if (code == 38 || code == 48) {
      // An extended colour: 5 and an index, or 2 and red, green, blue.
      std::vector<int> rest(groups[i].begin() + 1, groups[i].end());
      if (rest.empty() && i + 1 < groups.size()) {
        const std::size_t taken = groups[i + 1][0] == 5 ? 2 : groups[i + 1][0] == 2 ? 4 : 1;
        for (std::size_t k = 1; k <= taken && i + 1 < groups.size(); ++k) {
          rest.push_back(groups[++i][0]);
        }
      }
      (code == 38 ? pen.foreground : pen.background) =
          rest.size() >= 2 && rest[0] == 5 ? rest[1] : -1;
    }
  }
}

// Skips the escape sequence at `at`, taking in a colour change; returns where the text goes on.
std::size_t takeEscape(std::string_view text, std::size_t at, Pen& pen) {
  if (at + 1 >= text.size()) {
    return text.size();
  }
  if (text[at + 1] == '[') {
    std::size_t end = at + 2;
    while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7e)) {
      ++end;
    }
    if (end < text.size() && text[end] == 'm') {
      applySgr(text.substr(at + 2, end - at - 2), pen);
    }
    return end + 1;
  }
  if (text[at + 1] == ']') {
    for (std::size_t end = at + 2; end < text.size(); ++end) {
      if (text[end] == '\a') {
        return end + 1;
      }
      if (text[end] == '\x1b' && end + 1 < text.size() && text[end + 1] == '\\') {
        return end + 2;
      }
    }
    return text.size();
  }
  if (text[at + 1] == '(') {
    // The set the unshifted characters come from: ESC ( 0 the line-drawing set, ESC ( B ASCII.
    if (at + 2 < text.size()) {
      pen.lineDrawing = text[at + 2] == '0';
    }
    return at + 3;
  }
  return at + 2;
}

std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xf0) {
    return 4;
  }
  if (lead >= 0xe0) {
    return 3;
  }
  if (lead >= 0xc0) {
    return 2;
  }
  return 1;
}

}  // namespace

std::string PaneScreen::line(int row) const {
  std::string characters;
  if (row < 0 || row >= rows) {
    return characters;
  }
  for (const ScreenCell& cell : cells[static_cast<std::size_t>(row)]) {
    characters += cell.text;
  }
  return characters;
}

std::string PaneScreen::text() const {
  std::string all;
  for (int row = 0; row < rows; ++row) {
    all += line(row) + '\n';
  }
  return all;
}

std::string PaneScreen::faceText() const {
  std::string characters;
  std::string colours;
  for (int row = 0; row < rows; ++row) {
    std::string characterLine = line(row);
    characterLine.erase(characterLine.find_last_not_of(' ') + 1);
    characters += characterLine + '\n';
    for (const ScreenCell& cell : cells[static_cast<std::size_t>(row)]) {
      colours += colourDigit(cell);
    }
    colours += '\n';
  }
  return characters + "--- colours ---\n" + colours;
}

PaneScreen parsePaneCapture(std::string_view captured, int columns, int rows) {
  PaneScreen screen;
  screen.rows = rows;
  screen.columns = columns;
  screen.cells.assign(static_cast<std::size_t>(rows),
                      std::vector<ScreenCell>(static_cast<std::size_t>(columns)));
  Pen pen;
  int row = 0;
  int column = 0;
  std::size_t at = 0;
  while (at < captured.size()) {
    const auto byte = static_cast<unsigned char>(captured[at]);
    if (byte == '\n') {
      ++row;
      column = 0;
      ++at;
      continue;
    }
    if (byte == 0x1b) {
      at = takeEscape(captured, at, pen);
      continue;
    }
    if (byte == 0x0e || byte == 0x0f) {
      pen.lineDrawing = byte == 0x0e;  // shift out to the line-drawing set, or back in
      ++at;
      continue;
    }
    if (byte < 0x20 || byte == 0x7f || (byte >= 0x80 && byte < 0xc0)) {
      ++at;  // a control character, or a stray continuation byte: no cell
      continue;
    }
    const std::size_t length = std::min(utf8Length(byte), captured.size() - at);
    if (row < rows && column < columns) {
      screen.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
          shownCell(std::string(captured.substr(at, length)), pen);
    }
    ++column;
    at += length;
  }
  return screen;
}

Face clockGrid(const PaneScreen& screen) {
  const int top = std::max(0, (screen.rows - gridRows) / 2);
  const int left = std::max(0, (screen.columns - gridColumns) / 2);
  Face grid;
  const ScreenCell blank;
  for (int row = 0; row < gridRows; ++row) {
    for (int column = 0; column < gridColumns; ++column) {
      const int paneRow = top + row;
      const int paneColumn = left + column;
      const ScreenCell& cell =
          paneRow < screen.rows && paneColumn < screen.columns
              ? screen
                    .cells[static_cast<std::size_t>(paneRow)][static_cast<std::size_t>(paneColumn)]
              : blank;
      grid.characters += cell.text;
      grid.colours += colourDigit(cell);
    }
    grid.characters += '\n';
    grid.colours += '\n';
  }
  return grid;
}

std::string markedOutsideGrid(const PaneScreen& screen) {
  const int top = std::max(0, (screen.rows - gridRows) / 2);
  const int left = std::max(0, (screen.columns - gridColumns) / 2);
  std::string found;
  for (int row = 0; row < screen.rows; ++row) {
    for (int column = 0; column < screen.columns; ++column) {
      const bool inGrid =
          row >= top && row < top + gridRows && column >= left && column < left + gridColumns;
      const std::string& text =
          screen.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].text;
      if (!inGrid && text != " ") {
        found += "'" + text + "' at row " + std::to_string(row) + ", column " +
                 std::to_string(column) + "\n";
      }
    }
  }
  return found;
}
