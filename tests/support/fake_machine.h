#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/machine.h"
#include "services/text_console.h"

using namespace std::chrono_literals;

// A test's timeline: time moves only when the program waits, keys arrive at set moments, and
// every sound is written down with the moment it would be heard: like a real speaker, a sound
// queued while another plays starts when that one ends.
class FakeMachine : public Machine {
 public:
  // The timeline ran out: a wait would have gone past the end the test set.
  struct RunOver {};
  // The program ended through exitProgram.
  struct ProgramEnded {
    int status;
  };
  struct Sound {
    Duration startsAt;  // since the start of the timeline, when a speaker would sound it
    int frequency;      // 0 for a rest
    Duration length;
    bool operator==(const Sound&) const = default;
  };

  // The timeline starts on `startDate` (by default Tuesday 22 December 2026), `startSinceMidnight`
  // into it; dates are written in English, as the C locale writes them, unless a test says how.
  FakeMachine(TextConsole& console, Duration startSinceMidnight,
              LocalDate startDate = {2026, 12, 22, 2})
      : console_(console), startSinceMidnight_(startSinceMidnight), startDate_(startDate) {}

  Instant now() override { return origin_ + elapsed_; }
  // Far from the steady clock's values, so that the two cannot be taken for one another.
  Duration uptime() override { return uptimeOrigin + elapsed_ + asleep_; }
  // Its instants are those of a wall clock on UTC.
  LocalTime localTime() override;
  std::string dateText(const LocalDate& date, DateForm form) override;
  std::optional<LocalTime> timeInZone(const std::string& zone,
                                      std::chrono::sys_seconds at) override;
  void waitUntil(Instant deadline) override;
  void queueSound(int frequency, Duration length) override;
  void silence() override;
  [[noreturn]] void exitProgram(int status) override;

  // A key typed this long after the start of the timeline.
  void typeKeyAt(Duration at, std::string keyText) { keys_.emplace(at, std::move(keyText)); }
  // A wait that would reach past this moment ends the run with RunOver.
  void endAt(Duration at) { end_ = at; }
  // The system clock is set forward or back by this much (a steady clock does not notice).
  void jumpWallClock(Duration by) { wallOffset_ += by; }
  // The machine sleeps this long: the wall clock and the uptime go on by it, the steady clock
  // does not (it stands still while a machine is suspended), and the timeline with it.
  void sleepMachine(Duration by) {
    wallOffset_ += by;
    asleep_ += by;
  }
  // Runs at every wait, before time moves on, with the time it is then.
  void onWait(std::function<void(Duration)> hook) { onWait_ = std::move(hook); }
  // Writes dates this way instead.
  void writeDates(std::function<std::string(const LocalDate&, DateForm)> how) {
    dateWriter_ = std::move(how);
  }
  // How many dates were asked for.
  int datesWritten() const { return datesWritten_; }
  // The zones timeInZone knows, by their offset from UTC at an instant; none unless a test says.
  void offsetZones(
      std::function<std::optional<Duration>(const std::string&, std::chrono::sys_seconds)> how) {
    zoneOffset_ = std::move(how);
  }
  // How many times a zone's time was asked for.
  int zoneTimesAsked() const { return zoneTimesAsked_; }

  Duration elapsed() const { return elapsed_; }
  const std::vector<Sound>& sounds() const { return sounds_; }
  int silences() const { return silences_; }
  int waits() const { return waits_; }

 private:
  TextConsole& console_;
  Duration startSinceMidnight_;
  LocalDate startDate_;
  std::function<std::string(const LocalDate&, DateForm)> dateWriter_;
  int datesWritten_ = 0;
  std::function<std::optional<Duration>(const std::string&, std::chrono::sys_seconds)> zoneOffset_;
  int zoneTimesAsked_ = 0;
  Instant origin_ = Instant{} + std::chrono::hours(1000);
  Duration elapsed_{};
  Duration wallOffset_{};
  Duration asleep_{};
  static constexpr Duration uptimeOrigin = std::chrono::hours(5000);
  Duration end_ = Duration::max();
  std::multimap<Duration, std::string> keys_;
  std::function<void(Duration)> onWait_;
  std::vector<Sound> sounds_;
  Duration speakerFreeAt_{};
  int silences_ = 0;
  int waits_ = 0;
};

// A moment of the day, for the start of a timeline.
constexpr Machine::Duration clockTime(int hours, int minutes, int seconds,
                                      std::chrono::milliseconds extra = 0ms) {
  return std::chrono::hours(hours) + std::chrono::minutes(minutes) + std::chrono::seconds(seconds) +
         extra;
}
