#include "host/system_machine.h"

#include <ctime>

#include "services/fatal.h"

namespace {
SystemMachine* screenHolder = nullptr;
}  // namespace

Machine::Instant SystemMachine::now() { return std::chrono::steady_clock::now(); }

Machine::Duration SystemMachine::sinceLocalMidnight() {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  std::tm local{};
  localtime_r(&wall.tv_sec, &local);
  return std::chrono::hours(local.tm_hour) + std::chrono::minutes(local.tm_min) +
         std::chrono::seconds(local.tm_sec) + std::chrono::nanoseconds(wall.tv_nsec);
}

void SystemMachine::queueSound(int frequency, Duration length) {
  if (speaker_) {
    speaker_->queue(frequency, length);
  }
}

void SystemMachine::silence() {
  if (speaker_) {
    speaker_->silence();
  }
}

void SystemMachine::holdScreen() {
  screenHolder = this;
  setEmergencyRestore(&SystemMachine::emergencyRestore);
}

void SystemMachine::releaseScreen() {
  if (screenHolder == this) {
    screenHolder = nullptr;
    setEmergencyRestore(nullptr);
  }
}

void SystemMachine::emergencyRestore() {
  if (screenHolder != nullptr) {
    screenHolder->restore();
  }
}
