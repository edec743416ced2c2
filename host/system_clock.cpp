#include "host/system_clock.h"

Machine::Instant steadyNow() { return std::chrono::steady_clock::now(); }

Machine::Duration localTimeSinceMidnight() {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  return localTimeSinceMidnight(wall);
}

Machine::Duration localTimeSinceMidnight(const timespec& wall) {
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
  return std::chrono::hours(local.tm_hour) + std::chrono::minutes(local.tm_min) +
         std::chrono::seconds(local.tm_sec) + fromNearest;
}
