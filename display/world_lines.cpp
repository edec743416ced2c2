#include "display/world_lines.h"

#include <algorithm>

#include "display/time_reading.h"
#include "services/cp437.h"

namespace {
// Every other row, so that each line stands clear of the next; the fourth, under the day-half
// word, is on a row that a terminal of 24 rows or fewer leaves out.
constexpr std::array<int, mostWorldClocks> lineRows = {21, 23, 25, 27};
constexpr int firstColumn = 2;  // under "Press Esc to exit"
constexpr int lastColumn = 53;  // a blank stays before the day-half word, at column 55
// Longer labels are cut: what is left is room for the time and a weekday.
constexpr std::size_t longestLabel = 30;

// What a line holds, left to right, each in the colour of its kind on the Time line's row (the
// zone's name in yellow, the time and the date in light green), after so many blanks.
enum class Field { label, time, day };
struct FieldLayout {
  Field field;
  int colour;
  int blanksBefore;
};
constexpr std::array<FieldLayout, 3> lineFields = {{
    {Field::label, 14, 0},
    {Field::time, 10, 2},
    {Field::day, 10, 1},
}};

// "6:30 PM" as the 12-hour dial reads it (its hours 0 to 12, 0 in the hour after midnight), or
// "18:30".
std::string dialTime(const std::string& timeText, HourDial dial) {
  if (dial == HourDial::twentyFourHour) {
    return timeText.substr(0, 5);
  }
  const TimeReading reading = decomposeTime(timeText);
  return std::to_string(reading.hour12) + ":" + reading.minuteTens + reading.minuteOnes +
         (reading.hour24 < 12 ? " AM" : " PM");
}

// A text cut or filled with blanks to `width`, on the left or on the right.
std::string fitted(std::string text, std::size_t width, bool alignRight) {
  text.resize(std::min(text.size(), width));
  const std::string blanks(width - text.size(), ' ');
  return alignRight ? blanks + text : text + blanks;
}
// The label in the face's code page; a label with a letter the code page lacks gives way to the
// zone's own name, which the database spells in ASCII, rather than showing a '?' for a letter.
std::string shownLabel(const WorldClock& clock) {
  return cp437TextOfUtf8(clock.label).value_or(clock.zone);
}
}  // namespace

WorldLines::WorldLines(const std::vector<WorldClock>& clocks, HourDial dial)
    : clocks_(clocks.begin(), clocks.begin() + static_cast<std::ptrdiff_t>(
                                                   std::min(clocks.size(), mostWorldClocks))),
      dial_(dial) {
  std::size_t labelWidth = 0;
  for (const WorldClock& clock : clocks_) {
    labelWidth = std::max(labelWidth, std::min(shownLabel(clock).size(), longestLabel));
  }
  int column = firstColumn;
  for (std::size_t i = 0; i < lineFields.size(); ++i) {
    column += lineFields[i].blanksBefore;
    columns_[i] = column;
    switch (lineFields[i].field) {
      case Field::label:
        widths_[i] = labelWidth;
        break;
      case Field::time:
        widths_[i] = dial == HourDial::twelveHour ? 8 : 5;  // "12:30 PM" or "18:30"
        break;
      case Field::day:
        widths_[i] = static_cast<std::size_t>(std::max(0, lastColumn + 1 - column));
        break;
    }
    column += static_cast<int>(widths_[i]);
  }
}

void WorldLines::workOut(SpeakerClock& clock, const LocalReading& reading) {
  lines_.clear();
  for (const WorldClock& world : clocks_) {
    const std::optional<LocalReading> there = clock.readZoneTime(world.zone, reading.instant);
    std::array<std::string, 3>& line = lines_.emplace_back();
    for (std::size_t i = 0; i < lineFields.size(); ++i) {
      std::string text;
      switch (lineFields[i].field) {
        case Field::label:
          text = shownLabel(world);
          break;
        case Field::time:
          text = there ? dialTime(there->timeText, dial_) : std::string();
          break;
        case Field::day:
          // "Is it still yesterday there" at a glance: only a day other than the face's shows.
          text = there && there->date != reading.date
                     ? clock.dateText(there->date, DateForm::weekday)
                     : std::string();
          break;
      }
      line[i] = fitted(std::move(text), widths_[i], lineFields[i].field == Field::time);
    }
  }
}

void WorldLines::draw(TextConsole& console, SpeakerClock& clock, const LocalReading& reading) {
  if (clocks_.empty()) {
    return;
  }
  const auto minute = std::chrono::floor<std::chrono::minutes>(reading.instant);
  if (madeFor_ != minute) {
    workOut(clock, reading);
    madeFor_ = minute;
  }
  for (std::size_t line = 0; line < lines_.size(); ++line) {
    for (std::size_t i = 0; i < lineFields.size(); ++i) {
      console.moveCursor(lineRows[line], columns_[i]);
      console.setColour(lineFields[i].colour);
      console.writeText(lines_[line][i]);
    }
  }
}
