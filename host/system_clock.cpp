#include "host/system_clock.h"

#include <ctime>

Machine::Instant steadyNow() { return std::chrono::steady_clock::now(); }

Machine::Duration localTimeSinceMidnight() {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  std::tm local{};
  localtime_r(&wall.tv_sec, &local);
  return std::chrono::hours(local.tm_hour) + std::chrono::minutes(local.tm_min) +
         std::chrono::seconds(local.tm_sec) + std::chrono::nanoseconds(wall.tv_nsec);
}
