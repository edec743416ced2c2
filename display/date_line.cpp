#include "display/date_line.h"

namespace {
constexpr int lastColumn = 79;  // column 80 of the row stays blank, as on the default face
constexpr int dateColour = 10;  // the time's
}  // namespace

void DateLine::draw(TextConsole& console, SpeakerClock& clock, const LocalDate& date,
                    int firstFree) {
  if (madeFor_ != date) {
    full_ = clock.dateText(date, DateForm::full);
    brief_ = clock.dateText(date, DateForm::brief);
    madeFor_ = date;
  }
  // One blank stays between the date and what stands before it.
  const int room = lastColumn - firstFree;
  if (room <= 0) {
    return;
  }
  const auto fits = [room](const std::string& text) {
    return !text.empty() && static_cast<int>(text.size()) <= room;
  };
  const std::string shown = fits(full_) ? full_ : fits(brief_) ? brief_ : std::string();
  // Blanks before it wipe a longer date of the day before.
  console.moveCursor(1, firstFree);
  console.setColour(dateColour);
  console.writeText(std::string(static_cast<std::size_t>(room + 1) - shown.size(), ' ') + shown);
}
