#include "display/static_frame.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "build_config.h"
#include "display/day_half.h"
#include "display/face_layout.h"
#include "display/glyphs.h"
#include "services/cp437.h"

namespace {
// A text of one character between two others, e.g. a corner, 78 lines and a corner.
template <std::size_t Width>
consteval std::array<char, Width> run(std::uint8_t first, std::uint8_t fill, std::uint8_t last) {
  std::array<char, Width> text{};
  text.fill(charOf(fill));
  text.front() = charOf(first);
  text.back() = charOf(last);
  return text;
}

constexpr auto rule = run<80>(boxHorizontal, boxHorizontal, boxHorizontal);
constexpr auto stripTop = run<80>(boxTopLeft, boxHorizontal, boxTopRight);
constexpr auto stripBottom = run<80>(boxBottomLeft, boxHorizontal, boxBottomRight);
constexpr auto sideBar = run<1>(boxVertical, boxVertical, boxVertical);
// Written from column 2: blank, 76 blocks on columns 3 to 78, blank; it never reaches the side
// bars in columns 1 and 80.
constexpr auto brownBar = run<78>(' ', fullBlock, ' ');

constexpr std::string_view contactLead = "Please send Email to ";
constexpr auto contactText = [] {
  std::array<char, contactLead.size() + authorAddress.size()> text{};
  std::copy(contactLead.begin(), contactLead.end(), text.begin());
  std::copy(authorAddress.begin(), authorAddress.end(), text.begin() + contactLead.size());
  return text;
}();

template <std::size_t Width>
constexpr std::string_view textOf(const std::array<char, Width>& text) {
  return {text.data(), Width};
}

struct FrameElement {
  int row = 0;
  int column = 0;
  int colour = 0;
  std::string_view text{};
};

// The caption under the digits, before the rest of the frame, for each way out.
struct ExitCaption {
  ExitWay way;
  std::string_view text;
};
constexpr std::array<ExitCaption, 4> exitCaptions = {{
    {ExitWay::escKey, "Press Esc to exit"},
    {ExitWay::anyKey, "Press any key to exit"},
    {ExitWay::tap, "Tap to exit"},
    {ExitWay::byDaemon, ""},
}};
constexpr int captionRow = 19;
constexpr int captionColumn = 2;
constexpr int captionColour = 1;

// Every text is written with a line end; the brown bar goes before the side bars.
constexpr std::array<FrameElement, 8> frameElements = {{
    {5, 22, 1, textOf(contactText)},
    {18, 1, 2, textOf(rule)},
    {28, 1, 2, textOf(rule)},
    {6, 1, 2, textOf(stripTop)},
    {7, 2, 6, textOf(brownBar)},
    {8, 1, 2, textOf(stripBottom)},
    {7, 1, 2, textOf(sideBar)},
    {7, 80, 2, textOf(sideBar)},
}};

// A big colon is a mark on each of these rows, in the column the layout gives it.
constexpr std::array<int, 2> colonRows = {11, 15};
constexpr int colonColour = 10;
}  // namespace

void drawStaticFrame(TextConsole& console, const FaceOptions& face) {
  for (const ExitCaption& caption : exitCaptions) {
    if (caption.way == face.exitWay) {
      console.moveCursor(captionRow, captionColumn);
      console.setColour(captionColour);
      console.writeLine(caption.text);
    }
  }
  for (const FrameElement& element : frameElements) {
    console.moveCursor(element.row, element.column);
    console.setColour(element.colour);
    console.writeLine(element.text);
  }
  const FaceLayout& layout = faceLayout(face);
  // The big M has its glyph, place and colour from the day-half indicator; the frame only gives
  // it its turn.
  if (layout.dayHalf) {
    drawDayHalfM(console);
  }
  for (const int column : layout.colonColumns) {
    for (const int row : colonRows) {
      console.moveCursor(row, column);
      console.setColour(colonColour);
      console.writeLine(ColonMark);
    }
  }
}
