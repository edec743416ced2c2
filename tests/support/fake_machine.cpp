#include "tests/support/fake_machine.h"

void FakeMachine::waitUntil(Instant deadline) {
  ++waits_;
  if (onWait_) {
    onWait_(elapsed_);
  }
  Duration target = deadline == Instant::max() ? Duration::max() : deadline - origin_;
  const auto nextKey = keys_.begin();
  const bool keyFirst = nextKey != keys_.end() && nextKey->first <= target;
  if (keyFirst) {
    target = std::max(nextKey->first, elapsed_);
  }
  if (target > end_) {
    elapsed_ = end_;
    throw RunOver{};
  }
  elapsed_ = std::max(target, elapsed_);
  if (keyFirst) {
    console_.pushKey(nextKey->second);
    keys_.erase(nextKey);
  }
}

void FakeMachine::queueSound(int frequency, Duration length) {
  const Duration startsAt = std::max(elapsed_, speakerFreeAt_);
  speakerFreeAt_ = startsAt + length;
  sounds_.push_back(Sound{startsAt, frequency, length});
}

void FakeMachine::silence() {
  ++silences_;
  speakerFreeAt_ = elapsed_;
}

void FakeMachine::exitProgram(int status) { throw ProgramEnded{status}; }
