#include "host/system_clock.h"

#include <array>
#include <cwchar>

#include "host/system_calls.h"
#include "services/cp437.h"

Machine::Instant steadyNow() { return std::chrono::steady_clock::now(); }

Machine::Duration uptimeNow() {
  const timespec boot = uptimeClockNow();
  return std::chrono::seconds(boot.tv_sec) + std::chrono::nanoseconds(boot.tv_nsec);
}

Machine::LocalTime localTimeNow() {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  return localTimeAt(wall);
}

Machine::LocalTime localTimeAt(const timespec& wall) {
  // The second is rounded before it becomes local time: rounded afterwards, 01:59:59.6 on the
  // night the clocks spring from 02:00 to 03:00 would show 02:00:00, an hour that does not exist
  // there, and 02:59:59.6 on the night they fall back would show 03:00:00, an hour early.
  const bool roundsUp = wall.tv_nsec >= 500'000'000;
  const std::time_t nearest = wall.tv_sec + (roundsUp ? 1 : 0);
  std::tm local{};
  localtime_r(&nearest, &local);
  const std::chrono::nanoseconds fromNearest =
      std::chrono::nanoseconds(wall.tv_nsec) -
      (roundsUp ? std::chrono::seconds(1) : Machine::Duration{});
  return {std::chrono::hours(local.tm_hour) + std::chrono::minutes(local.tm_min) +
              std::chrono::seconds(local.tm_sec) + fromNearest,
          LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday},
          std::chrono::sys_seconds(std::chrono::seconds(nearest))};
}

std::string localDateText(const LocalDate& date, DateForm form) {
  std::tm day{};
  day.tm_year = date.year - 1900;
  day.tm_mon = date.month - 1;
  day.tm_mday = date.day;
  day.tm_wday = date.weekday;
  // The wide form takes the names from LC_TIME as characters, whatever LC_CTYPE's character set.
  // The day without padding: "Friday 1 January", not "Friday  1 January".
  const wchar_t* const format = form == DateForm::full    ? L"%A %-e %B %Y"
                                : form == DateForm::brief ? L"%x"
                                                          : L"%a";
  std::array<wchar_t, 160> text{};
  const std::size_t length = std::wcsftime(text.data(), text.size(), format, &day);
  std::string utf8;
  for (std::size_t i = 0; i < length; ++i) {
    appendUtf8(utf8, static_cast<char32_t>(text[i]));
  }
  return utf8;
}
