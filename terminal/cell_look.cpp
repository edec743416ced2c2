#include "terminal/cell_look.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <cstdint>
#include <cstring>

#include "services/cp437.h"

namespace {
// The PC palette's colour order differs from the terminal's: 1 is blue, 4 red, 6 brown.
constexpr std::array<short, 8> terminalColourOf = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                   COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                   COLOR_YELLOW, COLOR_WHITE};

// The box lines and corners in the order of TerminalLooks::lineLetters.
constexpr std::array<std::uint8_t, 6> lineCodes = {boxHorizontal, boxVertical,   boxTopLeft,
                                                   boxTopRight,   boxBottomLeft, boxBottomRight};

// Brown, which on the face only the seconds bar's strip is drawn in.
constexpr int stripColour = 6;

// The pairs after the sixteen of the characters: a colour behind a space, for the blocks.
constexpr short firstBackgroundPair = 17;

// Where the locale cannot show Unicode and the terminal has nothing better, the frame and glyphs
// fall back to plain ASCII.
wchar_t asciiFallback(std::uint8_t code) {
  switch (code) {
    case fullBlock:
      return L'#';
    case boxHorizontal:
      return L'-';
    case boxVertical:
      return L'|';
    case boxTopLeft:
    case boxTopRight:
    case boxBottomLeft:
    case boxBottomRight:
      return L'+';
    case lightShade:
      return L':';
    default:
      // A letter this locale cannot show (a date's "März") is marked, not left out.
      if (code >= 128) {
        return L'?';
      }
      return code >= 32 && code < 127 ? static_cast<wchar_t>(code) : L' ';
  }
}

// The terminal's number of a colour of the palette: the bright half is the dark half's number
// on a terminal of 8 colours, which shows it in bold.
short shownColour(int colour, bool sixteen) {
  const short base = terminalColourOf[static_cast<std::size_t>(colour % 8)];
  return sixteen && colour >= 8 ? static_cast<short>(base + 8) : base;
}

// The letter of a box line or corner in the terminal's line-drawing set, 0 when it has none.
char lineLetterOf(std::uint8_t code, const TerminalLooks& looks) {
  for (std::size_t index = 0; index < lineCodes.size(); ++index) {
    if (lineCodes[index] == code) {
      return looks.lineLetters[index];
    }
  }
  return 0;
}

// A character cell without colours: the face keeps its shapes. The red seconds and the brown
// strip under them would both be full blocks and the bar would never be seen to grow, so a brown
// full block shows as a shade instead. The other blocks are reversed spaces where the terminal
// has reverse video, which fill their cells as a block character may not.
CellLook lookWithoutColours(const Cell& cell, const TerminalLooks& looks) {
  const std::uint8_t code =
      cell.code == fullBlock && cell.colour == stripColour ? lightShade : cell.code;
  CellLook look;
  if (code == fullBlock && looks.reverseVideo) {
    look.reverse = true;
    return look;
  }
  look.character = looks.unicode ? static_cast<wchar_t>(cp437ToUnicode(code)) : asciiFallback(code);
  if (look.character == 0) {
    look.character = L' ';
  }
  return look;
}
}  // namespace

CellLook lookOf(const Cell& cell, const TerminalLooks& looks) {
  if (looks.colours <= 0) {
    return lookWithoutColours(cell, looks);
  }
  const bool sixteen = looks.colours >= 16;
  const bool bright = cell.colour >= 8;
  const short colour = shownColour(cell.colour, sixteen);
  CellLook look;
  look.foreground = colour;
  look.background = COLOR_BLACK;
  look.bold = bright && !sixteen;
  look.pair = static_cast<short>(cell.colour + 1);
  if (cell.code == fullBlock) {
    // A block drawn as a glyph may miss part of its cell (a TrueType block shorter than the
    // line, a seam between rows) or reach past it (a font's block wider than the cell, or bold
    // drawn twice a pixel apart) and leave ink in a neighbour that a later update does not
    // touch. A space on the colour fills exactly its cell.
    if (looks.backgroundPairs && (sixteen || !bright)) {
      look.character = L' ';
      look.background = colour;
      look.bold = false;
      look.pair = static_cast<short>(firstBackgroundPair + cell.colour);
      return look;
    }
    // The bright half of 8 colours: a reversed bold space, where bold lights it. Where it does
    // not (the Linux console), a locale with the block character keeps that, in bold; one
    // without has only this for a solid block.
    if (looks.reverseVideo && (!look.bold || looks.boldLightsReverse || !looks.unicode)) {
      look.character = L' ';
      look.reverse = true;
      return look;
    }
  }
  if (looks.unicode) {
    look.character = static_cast<wchar_t>(cp437ToUnicode(cell.code));
    if (look.character == 0) {
      look.character = L' ';
    }
    return look;
  }
  const char letter = lineLetterOf(cell.code, looks);
  look.lineDrawing = letter != 0;
  look.character = look.lineDrawing ? static_cast<wchar_t>(static_cast<unsigned char>(letter))
                                    : asciiFallback(cell.code);
  return look;
}

bool inkMayReachRight(const CellLook& look) { return look.bold && look.character != L' '; }

bool boldShows(const TerminalLooks& looks) { return looks.colours > 0 && looks.colours < 16; }

void makeColourPairs(const TerminalLooks& looks) {
  const bool sixteen = looks.colours >= 16;
  for (short colour = 0; colour < 16; ++colour) {
    const short shown = shownColour(colour, sixteen);
    init_pair(static_cast<short>(colour + 1), shown, COLOR_BLACK);
    if (looks.backgroundPairs) {
      init_pair(static_cast<short>(firstBackgroundPair + colour), shown, shown);
    }
  }
}

TerminalLooks terminalLooks(bool unicode, bool colours) {
  TerminalLooks looks;
  looks.unicode = unicode;
  looks.colours = colours ? COLORS : 0;
  looks.backgroundPairs = colours && COLOR_PAIRS >= firstBackgroundPair + 16;
  const char* reverse = tigetstr("rev");
  looks.reverseVideo = reverse != nullptr && reverse != reinterpret_cast<const char*>(-1);
  looks.boldLightsReverse = std::strncmp(termname(), "linux", 5) != 0;
  const char* enterLineDrawing = tigetstr("smacs");
  if (enterLineDrawing != nullptr && enterLineDrawing != reinterpret_cast<const char*>(-1)) {
    const std::array<chtype, 6> shapes = {ACS_HLINE,    ACS_VLINE,    ACS_ULCORNER,
                                          ACS_URCORNER, ACS_LLCORNER, ACS_LRCORNER};
    for (std::size_t index = 0; index < shapes.size(); ++index) {
      // Without the shape in its set, ncurses gives the ASCII stand-in, not in the set.
      if ((shapes[index] & A_ALTCHARSET) != 0) {
        looks.lineLetters[index] = static_cast<char>(shapes[index] & A_CHARTEXT);
      }
    }
  }
  return looks;
}
