#include "display/face_layout.h"

namespace {
// The keys a field tries, in order.
constexpr std::array<std::string_view, 13> hourKeys = {"0", "1", "2", "3",  "4",  "5", "6",
                                                       "7", "8", "9", "10", "11", "12"};
constexpr std::array<std::string_view, 3> upToTwo = {"0", "1", "2"};
constexpr std::array<std::string_view, 6> upToFive = {"0", "1", "2", "3", "4", "5"};
constexpr std::array<std::string_view, 10> upToNine = {"0", "1", "2", "3", "4",
                                                       "5", "6", "7", "8", "9"};

std::string hour12Text(const TimeReading& reading) { return std::to_string(reading.hour12); }
// A digit of a two-digit hour that runs to `last` (23 on the dial, 99 for a count's hours, which
// are read as a time text's too); an hour outside 0 to `last` matches no key.
template <int last, int place>
std::string hourDigitText(const TimeReading& reading) {
  return reading.hour24 >= 0 && reading.hour24 <= last
             ? std::string(1, static_cast<char>('0' + reading.hour24 / place % 10))
             : std::string();
}
std::string minuteTensText(const TimeReading& reading) { return reading.minuteTens; }
std::string minuteOnesText(const TimeReading& reading) { return reading.minuteOnes; }
std::string secondTensText(const TimeReading& reading) { return reading.secondTens; }
std::string secondOnesText(const TimeReading& reading) { return reading.secondOnes; }

// The default face: the hour on a 12-hour dial at column 3 (its 16-column glyphs 10 to 12 leave
// column 19 blank, so the 9 leaves nothing behind when 10 comes), then minutes and seconds.
// value, glyph set, keys, left, right
constexpr std::array<BigField, 5> twelveHourFields = {{
    {hour12Text, GlyphSet::hours, hourKeys, 3, 19},
    {minuteTensText, GlyphSet::digits, upToFive, 26, 35},
    {minuteOnesText, GlyphSet::digits, upToNine, 39, 48},
    {secondTensText, GlyphSet::digits, upToFive, 55, 64},
    {secondOnesText, GlyphSet::digits, upToNine, 68, 77},
}};

// Six digits of 10 columns and two colons of 2 make 64 columns; seven gaps of 2 between them and
// a margin of 1 at each side fill the 80 exactly, so the row is centred and evenly spaced. The
// hours' digits run to `lastHour`: 23 on the dial, 99 for a count.
template <int lastHour>
constexpr std::array<BigField, 6> sixDigitFields(std::span<const std::string_view> hourTensKeys) {
  // value, glyph set, keys, left, right
  return {{
      {hourDigitText<lastHour, 10>, GlyphSet::digits, hourTensKeys, 2, 11},
      {hourDigitText<lastHour, 1>, GlyphSet::digits, upToNine, 14, 23},
      {minuteTensText, GlyphSet::digits, upToFive, 30, 39},
      {minuteOnesText, GlyphSet::digits, upToNine, 42, 51},
      {secondTensText, GlyphSet::digits, upToFive, 58, 67},
      {secondOnesText, GlyphSet::digits, upToNine, 70, 79},
  }};
}
constexpr std::array<BigField, 6> twentyFourHourFields = sixDigitFields<23>(upToTwo);
constexpr std::array<BigField, 6> countFields = sixDigitFields<99>(upToNine);

constexpr FaceLayout twelveHourLayout{twelveHourFields, {22, 51}, true};
constexpr FaceLayout twentyFourHourLayout{twentyFourHourFields, {26, 54}, false};
constexpr FaceLayout countLayout{countFields, {26, 54}, false};
}  // namespace

const FaceLayout& faceLayout(const FaceOptions& face) {
  if (face.count != CountMode::none) {
    return countLayout;
  }
  return face.dial == HourDial::twentyFourHour ? twentyFourHourLayout : twelveHourLayout;
}
