#include "tests/support/clock_on_timeline.h"

#include "app/clock_flow.h"
#include "tests/support/face.h"

ClockOnTimeline::ClockOnTimeline(Machine::Duration startSinceMidnight)
    : machine(console, startSinceMidnight), clock(machine, console) {
  machine.endAt(std::chrono::minutes(10));
}

ClockOnTimeline::Ending ClockOnTimeline::run(Part part) {
  try {
    part(console, clock);
    return Ending::returned;
  } catch (const FakeMachine::ProgramEnded& ended) {
    exitStatus_ = ended.status;
    return Ending::programEnded;
  } catch (const FakeMachine::RunOver&) {
    return Ending::runOver;
  }
}

ClockOnTimeline::Ending ClockOnTimeline::runClockUntil(Machine::Duration end) {
  machine.endAt(end);
  return run(runClock);
}

void ClockOnTimeline::keepScreens(std::function<void(std::size_t)> then) {
  machine.onWait([this, then = std::move(then)](Machine::Duration at) {
    screens_.push_back({at, console, machine.sounds().size()});
    if (then) {
      then(screens_.size());
    }
  });
}

const Snapshot* ClockOnTimeline::firstShowing(std::string_view time) const {
  for (const Snapshot& snapshot : screens_) {
    if (timeLineOf(snapshot.screen) == time) {
      return &snapshot;
    }
  }
  return nullptr;
}

const Snapshot* ClockOnTimeline::lastShowing(std::string_view time) const {
  const Snapshot* last = nullptr;
  for (const Snapshot& snapshot : screens_) {
    if (timeLineOf(snapshot.screen) == time) {
      last = &snapshot;
    }
  }
  return last;
}
