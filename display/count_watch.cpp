#include "display/count_watch.h"

#include <array>

#include "display/alarm.h"

namespace {
struct KeyAction {
  std::string_view keyText;
  CountKey action;
};
// Whole key texts: a key without a character never matches.
constexpr std::array<KeyAction, 3> countKeys = {{
    {" ", CountKey::pauseOrResume},
    {"r", CountKey::beginAgain},
    {"R", CountKey::beginAgain},
}};
}  // namespace

CountKey countKeyOf(std::string_view keyText) {
  for (const KeyAction& key : countKeys) {
    if (keyText == key.keyText) {
      return key.action;
    }
  }
  return CountKey::none;
}

CountWatch::CountWatch(CountMode mode, std::chrono::seconds length)
    : count_(mode, length), ringing_(alarmTune, alarmPeriod, longestRinging) {}

std::string CountWatch::takeKeys(TextConsole& console, Machine::Duration at) {
  if (!begun_) {
    count_.begin(at);
    begun_ = true;
  }
  switch (countKeyOf(console.nextKey())) {
    case CountKey::pauseOrResume:
      console.readKey();
      count_.pauseOrResume(at);
      break;
    case CountKey::beginAgain:
      console.readKey();
      count_.begin(at);
      rang_ = false;
      break;
    case CountKey::none:
      break;
  }
  return count_.textAt(at);
}

void CountWatch::ring(SpeakerClock& clock, Machine::Duration at) {
  ringing_.keepUp(clock);
  if (!rang_ && count_.runOutAt(at)) {
    rang_ = true;
    ringing_.start(clock);
  }
}
