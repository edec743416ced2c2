#include "display/seconds_bar.h"

#include <array>
#include <cstddef>

#include "display/glyphs.h"
#include "services/cp437.h"

namespace {
constexpr int barRow = 7;
constexpr int barLeft = 11;
constexpr std::size_t longestBar = 59;

// The second texts "00" to "59"; a second text is matched against them as a text, and its
// place in the list is the length of its bar.
constexpr std::array<std::array<char, 2>, longestBar + 1> secondTexts = [] {
  std::array<std::array<char, 2>, longestBar + 1> texts{};
  for (std::size_t second = 0; second <= longestBar; ++second) {
    texts[second] = {static_cast<char>('0' + second / 10), static_cast<char>('0' + second % 10)};
  }
  return texts;
}();

constexpr std::array<char, longestBar> fullBar = [] {
  std::array<char, longestBar> bar{};
  bar.fill(charOf(fullBlock));
  return bar;
}();
}  // namespace

bool drawSecondsBar(TextConsole& console, std::string_view secondText) {
  const int barColour = 4;
  if (secondText == "00") {
    return true;
  }
  for (std::size_t length = 1; length <= longestBar; ++length) {
    if (secondText == std::string_view(secondTexts[length].data(), 2)) {
      console.moveCursor(barRow, barLeft);
      console.setColour(barColour);
      console.writeLine(std::string_view(fullBar.data(), length));
      return false;
    }
  }
  return false;
}
