#include "display/count_watch.h"

#include <algorithm>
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
// A flash: lit for the first half, blank for the second.
constexpr Machine::Duration flashHalf = std::chrono::milliseconds(500);
constexpr int darkGrey = 8;
constexpr int lightGrey = 7;
}  // namespace

int countDigitColour(CountLook look, int ownColour) {
  if (look != CountLook::paused) {
    return ownColour;
  }
  return ownColour == darkGrey ? lightGrey : darkGrey;
}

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
      finishedAt_.reset();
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
    finishedAt_ = at;
    ringing_.start(clock);
  }
}

void CountWatch::stopRinging(SpeakerClock& clock) {
  ringing_.stop(clock);
  finishedAt_.reset();
}

CountLook CountWatch::lookAt(Machine::Duration at) const {
  if (finishedAt_) {
    const auto halves = (std::max(at - *finishedAt_, Machine::Duration{}) / flashHalf);
    return halves % 2 == 0 ? CountLook::finishedLit : CountLook::finishedDark;
  }
  return count_.paused() ? CountLook::paused : CountLook::running;
}

Machine::Duration CountWatch::nextTurnAfter(Machine::Duration at) const {
  const Machine::Duration counted = count_.nextTurnAfter(at);
  if (!finishedAt_) {
    return counted;
  }
  const auto halves = std::max(at - *finishedAt_, Machine::Duration{}) / flashHalf;
  return std::min(counted, *finishedAt_ + (halves + 1) * flashHalf);
}
