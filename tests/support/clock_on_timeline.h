#pragma once

// The clock on a test timeline: an in-memory console, the timeline as the machine, and the
// speaker and clock the logic is handed. It runs the whole clock, the exit question or any other
// part of the program until that returns, the program ends or the timeline runs out, and keeps
// the screen at every wait when asked to.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "display/face_options.h"
#include "services/speaker_clock.h"
#include "services/text_console.h"
#include "tests/support/fake_machine.h"

// What the screen showed when the program waited.
struct Snapshot {
  Machine::Duration at;
  TextConsole screen;
  std::size_t sounds;  // sound pieces queued so far
};

class ClockOnTimeline {
 public:
  enum class Ending { returned, programEnded, runOver };
  using Part = void (*)(TextConsole&, SpeakerClock&);

  // A run that does not end by itself stops ten minutes into the timeline. The timeline starts on
  // `startDate`; a `muted` clock is the one --mute gives.
  explicit ClockOnTimeline(Machine::Duration startSinceMidnight = clockTime(10, 0, 0),
                           LocalDate startDate = {2026, 12, 22, 2}, bool muted = false);
  ClockOnTimeline(const ClockOnTimeline&) = delete;
  ClockOnTimeline& operator=(const ClockOnTimeline&) = delete;

  // Runs `part` (runClock, runExitPrompt, ...) with the console and the clock.
  Ending run(Part part);
  // Runs the whole clock, with `face`, until `end` on the timeline.
  Ending runClockUntil(Machine::Duration end);
  // The status the program ended with, -1 while it has not.
  int exitStatus() const { return exitStatus_; }

  // From now on the screen is kept at every wait; `then` runs after each with the number of
  // waits so far. It takes the machine's one hook at waits.
  void keepScreens(std::function<void(std::size_t)> then = {});
  const std::vector<Snapshot>& screens() const { return screens_; }
  // The first or last wait while the Time line showed this time.
  const Snapshot* firstShowing(std::string_view time) const;
  const Snapshot* lastShowing(std::string_view time) const;

  TextConsole console;
  FakeMachine machine;
  SpeakerClock clock;
  FaceOptions face;  // the default face unless a test says otherwise

 private:
  Ending runCatching(const std::function<void()>& part);

  int exitStatus_ = -1;
  std::vector<Snapshot> screens_;
};

using Ending = ClockOnTimeline::Ending;
