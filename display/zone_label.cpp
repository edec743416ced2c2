#include "display/zone_label.h"

namespace {
constexpr int afterTime = 16;  // the time stands on columns 8 to 15
constexpr int labelColumn = afterTime + 1;
constexpr int lastColumn = 79;  // column 80 of the row stays blank, as on the default face
// It names the zone, as "Time: " names the time.
constexpr int labelColour = 14;
}  // namespace

int drawZoneLabel(TextConsole& console, std::string_view label) {
  if (label.empty()) {
    return afterTime;
  }
  const std::string_view shown = label.substr(0, lastColumn - labelColumn + 1);
  console.moveCursor(1, labelColumn);
  console.setColour(labelColour);
  console.writeText(shown);
  return labelColumn + static_cast<int>(shown.size());
}
