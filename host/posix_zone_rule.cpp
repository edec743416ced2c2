#include "host/posix_zone_rule.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {
using std::chrono::seconds;

// Reads a TZ string from left to right; every step takes what it reads off the front.
struct RuleText {
  std::string_view rest;

  bool take(char wanted) {
    if (rest.empty() || rest.front() != wanted) {
      return false;
    }
    rest.remove_prefix(1);
    return true;
  }

  // A number of at most `digits` digits, no greater than `largest`.
  std::optional<int> number(std::size_t digits, int largest) {
    std::size_t taken = 0;
    int value = 0;
    while (taken < digits && taken < rest.size() &&
           std::isdigit(static_cast<unsigned char>(rest[taken])) != 0) {
      value = value * 10 + (rest[taken] - '0');
      ++taken;
    }
    if (taken == 0 || value > largest) {
      return std::nullopt;
    }
    rest.remove_prefix(taken);
    return value;
  }

  // A zone's abbreviation: three letters or more, or anything of letters, digits, '+' and '-'
  // between '<' and '>'.
  bool name() {
    if (take('<')) {
      const std::size_t end = rest.find('>');
      if (end == std::string_view::npos || end < 3 ||
          !std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(end), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-';
          })) {
        return false;
      }
      rest.remove_prefix(end + 1);
      return true;
    }
    std::size_t letters = 0;
    while (letters < rest.size() && std::isalpha(static_cast<unsigned char>(rest[letters])) != 0) {
      ++letters;
    }
    rest.remove_prefix(letters);
    return letters >= 3;
  }

  // [+|-]hh[:mm[:ss]], the hours at most `largestHour`.
  std::optional<seconds> span(int largestHour) {
    const bool negative = take('-');
    if (!negative) {
      take('+');
    }
    const std::optional<int> hours = number(3, largestHour);
    if (!hours) {
      return std::nullopt;
    }
    int minutes = 0;
    int secs = 0;
    if (take(':')) {
      const std::optional<int> m = number(2, 59);
      if (!m) {
        return std::nullopt;
      }
      minutes = *m;
      if (take(':')) {
        const std::optional<int> s = number(2, 59);
        if (!s) {
          return std::nullopt;
        }
        secs = *s;
      }
    }
    const seconds total =
        std::chrono::hours(*hours) + std::chrono::minutes(minutes) + seconds(secs);
    return negative ? -total : total;
  }
};

constexpr int largestOffsetHour = 24;
constexpr int largestChangeHour = 167;
}  // namespace

std::optional<PosixZoneRule> PosixZoneRule::parse(std::string_view text) {
  RuleText reader{text};
  PosixZoneRule rule;
  // POSIX counts an offset west of Greenwich as positive: "EST5" is five hours behind UTC.
  if (!reader.name()) {
    return std::nullopt;
  }
  const std::optional<seconds> west = reader.span(largestOffsetHour);
  if (!west) {
    return std::nullopt;
  }
  rule.standardOffset_ = -*west;
  if (reader.rest.empty()) {
    return rule;
  }
  if (!reader.name()) {
    return std::nullopt;
  }
  rule.summerOffset_ = rule.standardOffset_ + std::chrono::hours(1);
  if (!reader.rest.empty() && reader.rest.front() != ',') {
    const std::optional<seconds> summerWest = reader.span(largestOffsetHour);
    if (!summerWest) {
      return std::nullopt;
    }
    rule.summerOffset_ = -*summerWest;
  }
  if (reader.rest.empty()) {
    // No days of change: the United States' since 2007, as the C library takes them.
    rule.summerStarts_ = {ChangeDay::Form::weekdayOfMonth, 0, 3, 2, 0};
    rule.summerEnds_ = {ChangeDay::Form::weekdayOfMonth, 0, 11, 1, 0};
    return rule;
  }
  for (ChangeDay* change : {&rule.summerStarts_, &rule.summerEnds_}) {
    if (!reader.take(',')) {
      return std::nullopt;
    }
    if (reader.take('J')) {
      change->form = ChangeDay::Form::julianWithoutLeapDay;
      change->day = reader.number(3, 365).value_or(0);
      if (change->day == 0) {
        return std::nullopt;
      }
    } else if (reader.take('M')) {
      change->form = ChangeDay::Form::weekdayOfMonth;
      // 0 for a month or a week, and -1 for a weekday, that is not there.
      change->month = reader.number(2, 12).value_or(0);
      change->week = reader.take('.') ? reader.number(1, 5).value_or(0) : 0;
      change->weekday = reader.take('.') ? reader.number(1, 6).value_or(-1) : -1;
      if (change->month == 0 || change->week == 0 || change->weekday < 0) {
        return std::nullopt;
      }
    } else {
      change->form = ChangeDay::Form::dayOfYear;
      change->day = reader.number(3, 365).value_or(-1);
      if (change->day < 0) {
        return std::nullopt;
      }
    }
    if (reader.take('/')) {
      const std::optional<seconds> time = reader.span(largestChangeHour);
      if (!time) {
        return std::nullopt;
      }
      change->time = *time;
    }
  }
  if (!reader.rest.empty()) {
    return std::nullopt;
  }
  return rule;
}

std::chrono::sys_seconds PosixZoneRule::changeInstant(const ChangeDay& change, int year,
                                                      seconds offsetBefore) {
  using namespace std::chrono;
  const sys_days newYear = year_month_day(std::chrono::year(year), January, day(1));
  sys_days date = newYear;
  switch (change.form) {
    case ChangeDay::Form::julianWithoutLeapDay:
      // Day 60 is 1 March in every year: 29 February is never counted.
      date = newYear +
             days(change.day - 1 + (std::chrono::year(year).is_leap() && change.day >= 60 ? 1 : 0));
      break;
    case ChangeDay::Form::dayOfYear:
      date = newYear + days(change.day);
      break;
    case ChangeDay::Form::weekdayOfMonth: {
      const auto month = std::chrono::month(static_cast<unsigned>(change.month));
      const auto weekday = std::chrono::weekday(static_cast<unsigned>(change.weekday));
      // Week 5 is the last such weekday of the month, in its fourth week or its fifth.
      date = change.week == 5 ? sys_days(year_month_weekday_last(std::chrono::year(year), month,
                                                                 weekday_last(weekday)))
                              : sys_days(year_month_weekday(
                                    std::chrono::year(year), month,
                                    weekday_indexed(weekday, static_cast<unsigned>(change.week))));
      break;
    }
  }
  // The time of day is the local time in force until the change.
  return sys_seconds(date) + change.time - offsetBefore;
}

seconds PosixZoneRule::offsetAt(std::chrono::sys_seconds at) const {
  if (!summerOffset_) {
    return standardOffset_;
  }
  // The changes of the year before, this year and the next, in the order they happen: the last
  // one at or before the instant holds. Taken over three years, a change that a time of day past
  // 24 hours (or below 0) moves across the new year is still found, and so is summer time all
  // year round ("EST5EDT,0/0,J365/25"), whose end and next start fall at the same instant: there
  // the start, of the later year, holds.
  const int year = static_cast<int>(
      std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(at + standardOffset_))
          .year());
  struct Change {
    std::chrono::sys_seconds at;
    int year;
    bool toSummer;
  };
  std::array<Change, 6> changes{};
  std::size_t count = 0;
  for (int y = year - 1; y <= year + 1; ++y) {
    changes[count++] = {changeInstant(summerStarts_, y, standardOffset_), y, true};
    changes[count++] = {changeInstant(summerEnds_, y, *summerOffset_), y, false};
  }
  std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
    return a.at != b.at ? a.at < b.at : a.year < b.year;
  });
  bool summer = false;
  for (const Change& change : changes) {
    if (change.at <= at) {
      summer = change.toSummer;
    }
  }
  return summer ? *summerOffset_ : standardOffset_;
}
