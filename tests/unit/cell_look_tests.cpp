// How the face's cells look on terminals of different kinds, and which cells of a changed row
// are drawn so that no cell keeps a neighbour's ink.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/cp437.h"
#include "terminal/cell_look.h"

namespace {
// Terminal colour numbers (the terminal orders them black, red, green, yellow, blue, magenta,
// cyan, white; the PC's brown is its yellow).
constexpr int black = 0;
constexpr int cyan = 6;

TerminalLooks terminal(bool unicode, int colours, bool lineDrawing = true) {
  TerminalLooks looks;
  looks.unicode = unicode;
  looks.colours = colours;
  looks.backgroundPairs = colours > 0;
  looks.reverseVideo = true;
  if (lineDrawing) {
    looks.lineLetters = {'q', 'x', 'l', 'k', 'm', 'j'};
  }
  return looks;
}

TerminalLooks withoutReverseVideo(TerminalLooks looks) {
  looks.reverseVideo = false;
  return looks;
}

// The Linux console, whose bold lights only the foreground of reversed video.
TerminalLooks linuxConsole(bool unicode) {
  TerminalLooks looks = terminal(unicode, 8);
  looks.boldLightsReverse = false;
  return looks;
}

// A look written out: the character, then the colours and attributes.
std::string described(const CellLook& look) {
  std::string text = look.character < 128 ? std::string(1, static_cast<char>(look.character))
                                          : "U+" + std::to_string(look.character);
  text += " fg " + std::to_string(look.foreground) + " bg " + std::to_string(look.background);
  text += look.bold ? " bold" : "";
  text += look.reverse ? " reverse" : "";
  text += look.lineDrawing ? " line-drawing" : "";
  return text;
}
}  // namespace

TEST(CellLook, EachTerminalShowsTheFaceAsWellAsItCan) {
  struct Case {
    const char* label;
    TerminalLooks looks;
    Cell cell;
    std::string expected;
  };
  const std::string block = "U+" + std::to_string(0x2588);
  const std::vector<Case> cases = {
      // Blocks as spaces on their colour where the terminal has it behind a character.
      {"256 colours: a light cyan block", terminal(true, 256), {fullBlock, 11}, "  fg 14 bg 14"},
      {"256 colours: the brown strip", terminal(true, 256), {fullBlock, 6}, "  fg 3 bg 3"},
      {"8 colours: a red block", terminal(true, 8), {fullBlock, 4}, "  fg 1 bg 1"},
      // The bright half of 8 colours is bold, which lights a reversed space (xterm), so that a
      // font's block shorter than the line leaves no seam.
      {"8 colours: a light cyan block",
       terminal(true, 8),
       {fullBlock, 11},
       "  fg 6 bg 0 bold reverse"},
      {"8 colours in ASCII: a light cyan block",
       terminal(false, 8),
       {fullBlock, 11},
       "  fg 6 bg 0 bold reverse"},
      // The Linux console's bold lights a glyph alone, and its block fills the cell.
      {"the Linux console: a light cyan block",
       linuxConsole(true),
       {fullBlock, 11},
       block + " fg 6 bg 0 bold"},
      {"the Linux console in ASCII: a light cyan block",
       linuxConsole(false),
       {fullBlock, 11},
       "  fg 6 bg 0 bold reverse"},
      {"the Linux console: a red block", linuxConsole(true), {fullBlock, 4}, "  fg 1 bg 1"},
      // Without the colours behind a space, reverse video.
      {"8 colours, no background pairs: a red block",
       [] {
         TerminalLooks looks = terminal(true, 8);
         looks.backgroundPairs = false;
         return looks;
       }(),
       {fullBlock, 4},
       "  fg 1 bg 0 reverse"},
      {"8 colours, no reverse video: a light cyan block",
       withoutReverseVideo(terminal(true, 8)),
       {fullBlock, 11},
       block + " fg 6 bg 0 bold"},
      {"8 colours: yellow text", terminal(true, 8), {'T', 14}, "T fg 3 bg 0 bold"},
      {"16 colours: yellow text", terminal(true, 16), {'T', 14}, "T fg 11 bg 0"},
      // The frame in the line-drawing set where the locale has no box characters.
      {"ASCII: the top left corner",
       terminal(false, 256),
       {boxTopLeft, 2},
       "l fg 2 bg 0 line-drawing"},
      {"ASCII: a line", terminal(false, 256), {boxVertical, 2}, "x fg 2 bg 0 line-drawing"},
      {"ASCII, no line-drawing set",
       terminal(false, 256, false),
       {boxHorizontal, 2},
       "- fg 2 bg 0"},
      {"UTF-8: a line",
       terminal(true, 256),
       {boxHorizontal, 2},
       "U+" + std::to_string(0x2500) + " fg 2 bg 0"},
      // Without colours the shapes stay readable: the blocks reversed spaces, the strip a
      // shade, or ':' in ASCII; the block character, or '#', only without reverse video.
      {"no colours: a red block", terminal(true, 0), {fullBlock, 4}, "  fg -1 bg -1 reverse"},
      {"no colours: the strip",
       terminal(true, 0),
       {fullBlock, 6},
       "U+" + std::to_string(0x2591) + " fg -1 bg -1"},
      {"no colours in ASCII: a block", terminal(false, 0), {fullBlock, 4}, "  fg -1 bg -1 reverse"},
      {"no colours in ASCII: the strip", terminal(false, 0), {fullBlock, 6}, ": fg -1 bg -1"},
      {"no colours, no reverse video: a block",
       withoutReverseVideo(terminal(true, 0)),
       {fullBlock, 4},
       block + " fg -1 bg -1"},
      {"no colours, no reverse video, in ASCII: a block",
       withoutReverseVideo(terminal(false, 0)),
       {fullBlock, 4},
       "# fg -1 bg -1"},
      {"no colours, no reverse video: the strip",
       withoutReverseVideo(terminal(true, 0)),
       {fullBlock, 6},
       "U+" + std::to_string(0x2591) + " fg -1 bg -1"},
      {"no colours in ASCII: a corner", terminal(false, 0), {boxBottomRight, 2}, "+ fg -1 bg -1"},
      // A letter of a date that ASCII lacks (code page 437's a with diaeresis) is marked.
      {"ASCII: a letter it lacks", terminal(false, 256), {0x84, 10}, "? fg 10 bg 0"},
      {"UTF-8: the same letter", terminal(true, 256), {0x84, 10}, "U+228 fg 10 bg 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(described(lookOf(c.cell, c.looks)), c.expected) << c.label;
  }
}

TEST(CellLook, BoldInkBesideACellIsCoveredByDrawingItAgain) {
  // '#' a bold block, 'T' bold text, '=' a block on its colour, '.' a blank.
  const auto row = [](const std::string& cells) {
    LookRow looks{};
    for (std::size_t column = 0; column < cells.size(); ++column) {
      CellLook& look = looks[column];
      look.foreground = cyan;
      look.background = black;
      switch (cells[column]) {
        case '#':
          look.character = L'\u2588';
          look.bold = true;
          break;
        case 'T':
          look.character = L'T';
          look.bold = true;
          break;
        case '=':
          look.background = cyan;
          break;
        default:
          break;
      }
    }
    return looks;
  };
  struct Case {
    const char* label;
    std::string was;
    std::string now;
    bool repainted;
    std::string strokes;  // each cell drawn: its column, '*' when in a stroke of its own
  };
  const std::vector<Case> cases = {
      {"blocks on their colour: the changes alone", "==..==", "=.=.=.", false, "1 2 5"},
      {"a bold block gone: its right neighbour after it", "##..", "#...", false, "1 2"},
      {"a bold block come: its right neighbour after it", "#...", "##..", false, "1 2*"},
      {"a run of bold blocks covers itself", "....", "###.", false, "0 1 2 3*"},
      {"bold text changed", "TT.", "T..", false, "1 2"},
      {"two changes side by side", "...", "#T.", false, "0 1* 2*"},
      {"after ncurses: each cell beside bold ink", "TT.#.", "TT.#.", true, "1 2* 4"},
      {"after ncurses: blocks beside their like are covered", "###.", "###.", true, "3"},
  };
  for (const Case& c : cases) {
    std::string strokes;
    forEachStroke(row(c.was), row(c.now), c.repainted, [&](int column, bool ownStroke) {
      strokes += (strokes.empty() ? "" : " ") + std::to_string(column) + (ownStroke ? "*" : "");
    });
    EXPECT_EQ(strokes, c.strokes) << c.label;
  }
}
