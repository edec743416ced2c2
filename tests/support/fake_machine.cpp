#include "tests/support/fake_machine.h"

#include <array>
#include <string_view>

namespace {
constexpr std::array<std::string_view, 7> weekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> months = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

std::chrono::sys_days dayOf(const LocalDate& date) {
  return std::chrono::year_month_day(std::chrono::year(date.year),
                                     std::chrono::month(static_cast<unsigned>(date.month)),
                                     std::chrono::day(static_cast<unsigned>(date.day)));
}

// The date `days` after (or before) `date`.
LocalDate dateAfter(const LocalDate& date, long long days) {
  const std::chrono::sys_days then = dayOf(date) + std::chrono::days(days);
  const std::chrono::year_month_day civil(then);
  return {static_cast<int>(civil.year()), static_cast<int>(static_cast<unsigned>(civil.month())),
          static_cast<int>(static_cast<unsigned>(civil.day())),
          static_cast<int>(std::chrono::weekday(then).c_encoding())};
}

std::string twoDigits(int value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}
}  // namespace

Machine::LocalTime FakeMachine::localTime() {
  // The date of the rounded second, and the span since that day's midnight.
  const Duration sinceStartMidnight = startSinceMidnight_ + elapsed_ + wallOffset_;
  const auto rounded = std::chrono::floor<std::chrono::seconds>(sinceStartMidnight + 500ms);
  const auto days = std::chrono::floor<std::chrono::days>(rounded);
  return {sinceStartMidnight - days, dateAfter(startDate_, days.count()),
          dayOf(startDate_) + std::chrono::duration_cast<std::chrono::seconds>(rounded)};
}

std::optional<Machine::LocalTime> FakeMachine::timeInZone(const std::string& zone,
                                                          std::chrono::sys_seconds at) {
  ++zoneTimesAsked_;
  const std::optional<Duration> offset = zoneOffset_ ? zoneOffset_(zone, at) : std::nullopt;
  if (!offset) {
    return std::nullopt;
  }
  const auto local = at + std::chrono::duration_cast<std::chrono::seconds>(*offset);
  const auto day = std::chrono::floor<std::chrono::days>(local);
  return LocalTime{local - day, dateAfter({1970, 1, 1, 4}, day.time_since_epoch().count()), at};
}

std::string FakeMachine::dateText(const LocalDate& date, DateForm form) {
  ++datesWritten_;
  if (dateWriter_) {
    return dateWriter_(date, form);
  }
  if (form == DateForm::brief) {
    return twoDigits(date.month) + "/" + twoDigits(date.day) + "/" + twoDigits(date.year % 100);
  }
  if (form == DateForm::weekday) {
    return std::string(weekdays[static_cast<std::size_t>(date.weekday)].substr(0, 3));
  }
  return std::string(weekdays[static_cast<std::size_t>(date.weekday)]) + " " +
         std::to_string(date.day) + " " +
         std::string(months[static_cast<std::size_t>(date.month - 1)]) + " " +
         std::to_string(date.year);
}

void FakeMachine::waitUntil(Instant deadline) {
  ++waits_;
  if (onWait_) {
    onWait_(elapsed_);
  }
  Duration target = deadline == Instant::max() ? Duration::max() : deadline - origin_;
  const auto nextKey = keys_.begin();
  const bool keyFirst = nextKey != keys_.end() && nextKey->first <= target;
  if (keyFirst) {
    target = std::max(nextKey->first, elapsed_);
  }
  if (target > end_) {
    elapsed_ = end_;
    throw RunOver{};
  }
  elapsed_ = std::max(target, elapsed_);
  if (keyFirst) {
    console_.pushKey(nextKey->second);
    keys_.erase(nextKey);
  }
}

void FakeMachine::queueSound(int frequency, Duration length) {
  const Duration startsAt = std::max(elapsed_, speakerFreeAt_);
  speakerFreeAt_ = startsAt + length;
  sounds_.push_back(Sound{startsAt, frequency, length});
}

void FakeMachine::silence() {
  ++silences_;
  speakerFreeAt_ = elapsed_;
}

void FakeMachine::exitProgram(int status) { throw ProgramEnded{status}; }
