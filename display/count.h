#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "display/face_options.h"
#include "services/machine.h"

// A count of whole seconds, kept on the machine's uptime: down from a length (a timer) or up from
// zero (a stopwatch). It holds only what it was told and when; what it shows at any instant
// follows from that, so it neither drifts nor jumps with the wall clock. Its seconds turn at its
// own instants, a whole number of counted seconds after it began, however it was paused between.
class Count {
 public:
  // The time a count shows at most: 99:59:59.
  static constexpr std::chrono::seconds longest = std::chrono::hours(100) - std::chrono::seconds(1);

  // Not begun: it stands at its beginning, as if paused there.
  Count(CountMode mode, std::chrono::seconds length) : mode_(mode), length_(length) {}

  // From the beginning again, running from `at`.
  void begin(Machine::Duration at);
  // Stands still from `at` when it runs; runs on from `at` when it stands.
  void pauseOrResume(Machine::Duration at);
  bool paused() const { return !runningSince_.has_value(); }

  // The time counted at `at`, pauses left out.
  Machine::Duration countedAt(Machine::Duration at) const;
  // What the digits show at `at`: a timer's time left, a part of a second counting as a whole
  // one (a timer of 3 s shows 3 until a whole second has gone, and 0 once it has run out); a
  // stopwatch's whole seconds counted, at most 99:59:59.
  std::chrono::seconds shownAt(Machine::Duration at) const;
  // The same as HH:MM:SS.
  std::string textAt(Machine::Duration at) const { return textOf(shownAt(at)); }
  // The first instant after `at` at which what it shows changes; Duration::max() when it stands
  // still for good (paused, a timer run out, a stopwatch at 99:59:59).
  Machine::Duration nextTurnAfter(Machine::Duration at) const;
  // Whether a timer has run out at `at`; a stopwatch never does.
  bool runOutAt(Machine::Duration at) const;

  // The HH:MM:SS of a span of whole seconds, below 100 hours.
  static std::string textOf(std::chrono::seconds shown);

 private:
  CountMode mode_;
  std::chrono::seconds length_;
  Machine::Duration countedBefore_{};  // up to the last pause
  std::optional<Machine::Duration> runningSince_;
};
