#include "tests/support/clock_on_timeline.h"

#include "app/clock_flow.h"
#include "tests/support/face.h"

ClockOnTimeline::ClockOnTimeline(Machine::Duration startSinceMidnight, LocalDate startDate,
                                 bool muted)
    : machine(console, startSinceMidnight, startDate), clock(machine, console, muted) {
  machine.endAt(std::chrono::minutes(10));
}

ClockOnTimeline::Ending ClockOnTimeline::run(Part part) {
  return runCatching([this, part] { part(console, clock); });
}

ClockOnTimeline::Ending ClockOnTimeline::runCatching(const std::function<void()>& part) {
  try {
    part();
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
  return runCatching([this] { runClock(console, clock, face); });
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
