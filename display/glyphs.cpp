#include "display/glyphs.h"

#include <algorithm>
#include <cstddef>

namespace {
// The glyphs are drawn below with '#' for a full block so that a person can read them; they are
// turned into code page 437 texts when the program is compiled.
template <typename Key>
struct GlyphDrawing {
  Key key;
  std::array<std::string_view, 7> rows;
};

constexpr std::size_t widestRow = 17;

// Every row its set's width, made of nothing but '#' and blanks: a row that lost its trailing
// blanks would leave the right part of the previous glyph standing on screen. (Iterators, not
// ranges, throughout: the web page's libc++ has no std::ranges algorithms.)
template <typename Key>
constexpr bool drawnAs(const GlyphDrawing<Key>& drawing, std::size_t width) {
  return std::all_of(drawing.rows.begin(), drawing.rows.end(), [width](std::string_view row) {
    return row.size() == width &&
           std::all_of(row.begin(), row.end(), [](char c) { return c == '#' || c == ' '; });
  });
}

// The code page 437 rows of a whole set. They live for the whole run, so the glyphs handed out
// can point into them.
template <std::size_t Count>
using GlyphTexts = std::array<std::array<std::array<char, widestRow>, 7>, Count>;

template <typename Key, std::size_t Count>
consteval GlyphTexts<Count> toCodePage(const std::array<GlyphDrawing<Key>, Count>& drawings) {
  GlyphTexts<Count> texts{};
  for (std::size_t glyph = 0; glyph < Count; ++glyph) {
    for (std::size_t row = 0; row < 7; ++row) {
      const std::string_view drawn = drawings[glyph].rows[row];
      for (std::size_t column = 0; column < drawn.size(); ++column) {
        texts[glyph][row][column] = drawn[column] == '#' ? charOf(fullBlock) : ' ';
      }
    }
  }
  return texts;
}

template <typename Key>
struct KeyedGlyph {
  Key key{};
  BigGlyph glyph;
};

template <typename Key, std::size_t Count>
constexpr std::array<KeyedGlyph<Key>, Count> glyphSet(
    const std::array<GlyphDrawing<Key>, Count>& drawings, const GlyphTexts<Count>& texts) {
  std::array<KeyedGlyph<Key>, Count> set{};
  for (std::size_t glyph = 0; glyph < Count; ++glyph) {
    set[glyph].key = drawings[glyph].key;
    for (std::size_t row = 0; row < 7; ++row) {
      set[glyph].glyph.rows[row] =
          std::string_view(texts[glyph][row].data(), drawings[glyph].rows[row].size());
    }
  }
  return set;
}

// clang-format off
// The minute and second digits, 10 columns wide.
constexpr std::array<GlyphDrawing<std::string_view>, 10> digitDrawings = {{
    {"0", {"##########",
           "##      ##",
           "##      ##",
           "##      ##",
           "##      ##",
           "##      ##",
           "##########"}},
    {"1", {"        ##",
           "        ##",
           "        ##",
           "        ##",
           "        ##",
           "        ##",
           "        ##"}},
    {"2", {"##########",
           "        ##",
           "        ##",
           "##########",
           "##        ",
           "##        ",
           "##########"}},
    {"3", {"##########",
           "        ##",
           "        ##",
           "##########",
           "        ##",
           "        ##",
           "##########"}},
    {"4", {"##      ##",
           "##      ##",
           "##      ##",
           "##########",
           "        ##",
           "        ##",
           "        ##"}},
    {"5", {"##########",
           "##        ",
           "##        ",
           "##########",
           "        ##",
           "        ##",
           "##########"}},
    {"6", {"##########",
           "##        ",
           "##        ",
           "##########",
           "##      ##",
           "##      ##",
           "##########"}},
    {"7", {"##########",
           "##      ##",
           "##      ##",
           "        ##",
           "        ##",
           "        ##",
           "        ##"}},
    {"8", {"##########",
           "##      ##",
           "##      ##",
           "##########",
           "##      ##",
           "##      ##",
           "##########"}},
    {"9", {"##########",
           "##      ##",
           "##      ##",
           "##########",
           "        ##",
           "        ##",
           "##########"}},
}};

// The hour on a 12-hour dial. 0 to 9 are 17 columns: seven blanks, then the digit. 10 to 12 are
// 16 columns: a two-column stroke for the 1, four blanks, then the second digit.
constexpr std::array<GlyphDrawing<int>, 13> hourDrawings = {{
    {0,  {"       ##########",
          "       ##      ##",
          "       ##      ##",
          "       ##      ##",
          "       ##      ##",
          "       ##      ##",
          "       ##########"}},
    {1,  {"               ##",
          "               ##",
          "               ##",
          "               ##",
          "               ##",
          "               ##",
          "               ##"}},
    {2,  {"       ##########",
          "               ##",
          "               ##",
          "       ##########",
          "       ##        ",
          "       ##        ",
          "       ##########"}},
    {3,  {"       ##########",
          "               ##",
          "               ##",
          "       ##########",
          "               ##",
          "               ##",
          "       ##########"}},
    {4,  {"       ##      ##",
          "       ##      ##",
          "       ##      ##",
          "       ##########",
          "               ##",
          "               ##",
          "               ##"}},
    {5,  {"       ##########",
          "       ##        ",
          "       ##        ",
          "       ##########",
          "               ##",
          "               ##",
          "       ##########"}},
    {6,  {"       ##########",
          "       ##        ",
          "       ##        ",
          "       ##########",
          "       ##      ##",
          "       ##      ##",
          "       ##########"}},
    {7,  {"       ##########",
          "       ##      ##",
          "       ##      ##",
          "               ##",
          "               ##",
          "               ##",
          "               ##"}},
    {8,  {"       ##########",
          "       ##      ##",
          "       ##      ##",
          "       ##########",
          "       ##      ##",
          "       ##      ##",
          "       ##########"}},
    {9,  {"       ##########",
          "       ##      ##",
          "       ##      ##",
          "       ##########",
          "               ##",
          "               ##",
          "       ##########"}},
    {10, {"##    ##########",
          "##    ##      ##",
          "##    ##      ##",
          "##    ##      ##",
          "##    ##      ##",
          "##    ##      ##",
          "##    ##########"}},
    {11, {"##            ##",
          "##            ##",
          "##            ##",
          "##            ##",
          "##            ##",
          "##            ##",
          "##            ##"}},
    {12, {"##    ##########",
          "##            ##",
          "##            ##",
          "##    ##########",
          "##    ##        ",
          "##    ##        ",
          "##    ##########"}},
}};

// The day-half letters, 10 columns wide. A and P share their top four rows.
constexpr std::array<GlyphDrawing<char>, 3> letterDrawings = {{
    {'A', {"##########",
           "##      ##",
           "##      ##",
           "##########",
           "##      ##",
           "##      ##",
           "##      ##"}},
    {'P', {"##########",
           "##      ##",
           "##      ##",
           "##########",
           "##        ",
           "##        ",
           "##        "}},
    {'M', {"##      ##",
           "###    ###",
           "## #  # ##",
           "##  ##  ##",
           "##      ##",
           "##      ##",
           "##      ##"}},
}};
// clang-format on

static_assert(std::all_of(digitDrawings.begin(), digitDrawings.end(),
                          [](const auto& d) { return drawnAs(d, 10); }));
static_assert(std::all_of(letterDrawings.begin(), letterDrawings.end(),
                          [](const auto& d) { return drawnAs(d, 10); }));
static_assert(std::all_of(hourDrawings.begin(), hourDrawings.end(), [](const auto& d) {
  return drawnAs(d, d.key < 10 ? std::size_t{17} : std::size_t{16});
}));

constexpr GlyphTexts<10> digitTexts = toCodePage(digitDrawings);
constexpr GlyphTexts<13> hourTexts = toCodePage(hourDrawings);
constexpr GlyphTexts<3> letterTexts = toCodePage(letterDrawings);

constexpr auto DigitGlyphs = glyphSet(digitDrawings, digitTexts);
constexpr auto HourGlyphs = glyphSet(hourDrawings, hourTexts);
constexpr auto LetterGlyphs = glyphSet(letterDrawings, letterTexts);

template <typename Key, std::size_t Count>
const BigGlyph* findByKey(const std::array<KeyedGlyph<Key>, Count>& set, const Key& key) {
  const auto found = std::find_if(
      set.begin(), set.end(), [&key](const KeyedGlyph<Key>& glyph) { return glyph.key == key; });
  return found == set.end() ? nullptr : &found->glyph;
}
}  // namespace

const BigGlyph* findDigitGlyph(std::string_view key) { return findByKey(DigitGlyphs, key); }

const BigGlyph* findHourGlyph(int value) { return findByKey(HourGlyphs, value); }

const BigGlyph* findLetterGlyph(char letter) { return findByKey(LetterGlyphs, letter); }

void drawGlyph(TextConsole& console, const BigGlyph& glyph, int top, int left) {
  int row = top;
  for (const std::string_view text : glyph.rows) {
    console.moveCursor(row, left);
    console.writeLine(text);
    ++row;
  }
}
