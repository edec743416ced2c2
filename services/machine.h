#pragma once

#include <chrono>
#include <compare>
#include <optional>
#include <string>

// A day of the local calendar.
struct LocalDate {
  int year = 1970;
  int month = 1;    // 1 to 12
  int day = 1;      // 1 to 31
  int weekday = 4;  // 0 for Sunday to 6 for Saturday
  auto operator<=>(const LocalDate&) const = default;
};

// The ways the clock writes a date: `full`, the weekday, day, month and year in words; `brief`,
// the locale's short form, for where the words do not fit; `weekday`, the weekday alone in its
// short form ("Tue"), for a world clock's day.
enum class DateForm { full, brief, weekday };

// What the clock needs of the machine it runs on: a terminal, a window, or a test's timeline.
// Everything else of the platform is built on these few operations.
class Machine {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::nanoseconds;

  // The local wall-clock time as a span since local midnight, and the local date of the same
  // reading. The span may jump when the system clock is set. Rounded to the nearest second it
  // reads as the local time of the nearest second: across a change of the zone's offset it never
  // gives a time the zone skips. The date is that nearest second's: from 23:59:59.5 on it is
  // already the next day, as the rounded time is 00:00:00 (the span is then a little below 0).
  // `nearestSecond` is that nearest second itself, the instant the time and the date are of.
  struct LocalTime {
    Duration sinceMidnight{};
    LocalDate date;
    std::chrono::sys_seconds nearestSecond{};
  };

  virtual ~Machine() = default;

  // A clock that never jumps; every wait and every sound length is measured on it.
  virtual Instant now() = 0;
  // How long the machine has been up, its time asleep included: a clock that neither the setting
  // of the wall clock nor a suspend moves or stops, so that a count of time kept on it holds to
  // real time (the steady clock of now() stands still while the machine sleeps).
  virtual Duration uptime() = 0;
  virtual LocalTime localTime() = 0;
  Duration sinceLocalMidnight() { return localTime().sinceMidnight; }
  // The local time at an instant in a zone of the zone database (of the browser, on the web
  // page), by that zone's own rules, whichever zone the clock itself shows; its nearest second is
  // the instant. Nothing when there is no such zone.
  virtual std::optional<LocalTime> timeInZone(const std::string& zone,
                                              std::chrono::sys_seconds at) = 0;
  // A date in the words of the user's language and country (their LC_TIME, or the browser's
  // language), as UTF-8.
  virtual std::string dateText(const LocalDate& date, DateForm form) = 0;
  // Presents the console, then blocks until the deadline, a new key (pushed into the console),
  // or a resize of the screen, whichever comes first.
  virtual void waitUntil(Instant deadline) = 0;
  // Appends a square-wave tone to the sound queue; a frequency of 0 is a rest.
  virtual void queueSound(int frequency, Duration length) = 0;
  // Drops everything queued and stops the sound that plays.
  virtual void silence() = 0;
  // Gives the screen back as it was at start and ends the process.
  [[noreturn]] virtual void exitProgram(int status) = 0;
};
