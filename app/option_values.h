#pragma once

// The values the options take, read from their text: the colours by name, an alarm's time, a
// timer's length and the form of a zone's name.

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "display/face_options.h"

// The palette's 16 colours by the names --colour takes, in the palette's order.
struct ColourName {
  std::string_view name;
  int colour;
};
inline constexpr std::array<ColourName, 16> colourNames = {{
    {"black", 0},
    {"blue", 1},
    {"green", 2},
    {"cyan", 3},
    {"red", 4},
    {"magenta", 5},
    {"brown", 6},
    {"light-grey", 7},
    {"dark-grey", 8},
    {"light-blue", 9},
    {"light-green", 10},
    {"light-cyan", 11},
    {"light-red", 12},
    {"light-magenta", 13},
    {"yellow", 14},
    {"white", 15},
}};

// A colour by its name, in any case, gray or grey; nothing for a name that is none of them.
std::optional<int> colourNamed(std::string_view name);

// The colours' names, one after another, for a message.
std::string colourList();

// An alarm's HH:MM on the 24-hour clock, the hour with one digit or two.
std::optional<AlarmTime> alarmTimeOf(std::string_view text);

// --quiet-hours' HH:MM-HH:MM, each time as an alarm's; nothing when the text is not two times, or
// the same time twice (a range of no length, or of the whole day: neither is quiet hours).
std::optional<QuietHours> quietHoursOf(std::string_view text);

// Whether a --zone name has the form of a name in the zone database: not empty, not starting
// with '/', and only letters, digits and "_+-/" (so no ".." among its parts). Only such a name is
// looked for there, so that none can reach outside the database's folder.
bool zoneNameWellFormed(std::string_view name);

// The one line that says a zone is unknown; `known` says where the names come from.
std::string unknownZoneMessage(std::string_view name, std::string_view known);

// A --world ZONE[=LABEL]: the zone's name as it is (the entry looks for it), and the label, by
// default the zone's city with blanks for its underscores ("New York" for America/New_York).
// Nothing when the zone or a label after '=' is empty.
std::optional<WorldClock> worldClockOf(std::string_view text);

// A --timer's length: "90s", "25m", "1h30m", "1h30m15s" (hours, minutes and seconds, each at
// most once and in that order, lower case), or HH:MM:SS (the hours with one digit or two). From
// 1 s to 99:59:59, which the six big digits can show; nothing when the text is none of these.
// "MM:SS" is not taken: 1:30 would read as an hour and a half to some and as ninety seconds to
// others.
std::optional<std::chrono::seconds> timerLengthOf(std::string_view text);
