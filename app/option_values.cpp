#include "app/option_values.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "services/quoted.h"

namespace {
// The digits at the start of `text`, taken off it; nothing when it does not start with one. A
// value past any length a timer can have stays at `ceiling`, so that no number of digits can
// overflow it.
std::optional<long long> leadingNumber(std::string_view& text, long long ceiling) {
  std::size_t digits = 0;
  long long value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = std::min(value * 10 + (text[digits] - '0'), ceiling);
    ++digits;
  }
  if (digits == 0) {
    return std::nullopt;
  }
  text.remove_prefix(digits);
  return value;
}

// HH:MM:SS, the hours with one digit or two.
std::optional<long long> clockFormSeconds(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon < 1 || colon > 2 || text.size() != colon + 6 || text[colon + 3] != ':') {
    return std::nullopt;
  }
  std::string_view hours = text.substr(0, colon);
  std::string_view minutes = text.substr(colon + 1, 2);
  std::string_view seconds = text.substr(colon + 4, 2);
  const std::optional<long long> h = leadingNumber(hours, 99);
  const std::optional<long long> m = leadingNumber(minutes, 99);
  const std::optional<long long> s = leadingNumber(seconds, 99);
  if (!h || !m || !s || !hours.empty() || !minutes.empty() || !seconds.empty() || *m > 59 ||
      *s > 59) {
    return std::nullopt;
  }
  return (*h * 60 + *m) * 60 + *s;
}

// Numbers each followed by its unit, h, m and s in that order, each at most once.
std::optional<long long> unitFormSeconds(std::string_view text, long long ceiling) {
  constexpr std::array<std::pair<char, long long>, 3> units = {{{'h', 3600}, {'m', 60}, {'s', 1}}};
  long long total = 0;
  std::size_t nextUnit = 0;
  while (!text.empty()) {
    const std::optional<long long> number = leadingNumber(text, ceiling);
    if (!number || text.empty()) {
      return std::nullopt;
    }
    while (nextUnit < units.size() && units[nextUnit].first != text.front()) {
      ++nextUnit;
    }
    if (nextUnit == units.size()) {
      return std::nullopt;  // no such unit, or one out of its order
    }
    total = std::min(total + *number * units[nextUnit].second, ceiling);
    text.remove_prefix(1);
    ++nextUnit;
  }
  return total;
}
}  // namespace

std::string colourList() {
  std::string names;
  for (const ColourName& colour : colourNames) {
    names += (names.empty() ? "" : ", ") + std::string(colour.name);
  }
  return names;
}

std::optional<int> colourNamed(std::string_view name) {
  std::string lower;
  for (const char c : name) {
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // Gray is as good as grey: light-gray, dark-gray.
  if (const std::size_t gray = lower.find("gray"); gray != std::string::npos) {
    lower.replace(gray, 4, "grey");
  }
  for (const ColourName& colour : colourNames) {
    if (lower == colour.name) {
      return colour.colour;
    }
  }
  return std::nullopt;
}

std::optional<AlarmTime> alarmTimeOf(std::string_view text) {
  const std::size_t colon = text.find(':');
  const auto digits = [](std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (colon == std::string_view::npos || colon < 1 || colon > 2 || text.size() != colon + 3 ||
      !digits(text.substr(0, colon)) || !digits(text.substr(colon + 1))) {
    return std::nullopt;
  }
  const auto number = [](std::string_view part) {
    int value = 0;
    for (const char c : part) {
      value = value * 10 + (c - '0');
    }
    return value;
  };
  const AlarmTime time{number(text.substr(0, colon)), number(text.substr(colon + 1))};
  if (time.hour > 23 || time.minute > 59) {
    return std::nullopt;
  }
  return time;
}

std::optional<QuietHours> quietHoursOf(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<AlarmTime> start = alarmTimeOf(text.substr(0, dash));
  const std::optional<AlarmTime> end = alarmTimeOf(text.substr(dash + 1));
  if (!start || !end || *start == *end) {
    return std::nullopt;
  }
  return QuietHours{start->hour * 60 + start->minute, end->hour * 60 + end->minute};
}

bool zoneNameWellFormed(std::string_view name) {
  // A dot is none of these characters, so no part of the name can be "." or ".." and climb out.
  return !name.empty() && name.front() != '/' && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '+' || c == '-' || c == '/';
  });
}

std::string unknownZoneMessage(std::string_view name, std::string_view known) {
  return "unknown time zone " + quotedForMessage(name) + " (" + std::string(known) + ")";
}

std::optional<WorldClock> worldClockOf(std::string_view text) {
  const std::size_t equals = text.find('=');
  const std::string_view zone = text.substr(0, equals);
  if (zone.empty() || (equals != std::string_view::npos && equals + 1 == text.size())) {
    return std::nullopt;
  }
  if (equals != std::string_view::npos) {
    return WorldClock{std::string(zone), std::string(text.substr(equals + 1))};
  }
  std::string city(zone.substr(zone.rfind('/') + 1));
  std::replace(city.begin(), city.end(), '_', ' ');
  return WorldClock{std::string(zone), city.empty() ? std::string(zone) : city};
}

std::optional<std::chrono::seconds> timerLengthOf(std::string_view text) {
  // A ceiling past the longest, so that anything beyond it is still too long.
  constexpr long long longest = 99 * 3600 + 59 * 60 + 59;
  const std::optional<long long> seconds = text.find(':') != std::string_view::npos
                                               ? clockFormSeconds(text)
                                               : unitFormSeconds(text, longest + 1);
  if (!seconds || *seconds < 1 || *seconds > longest) {
    return std::nullopt;
  }
  return std::chrono::seconds(*seconds);
}
