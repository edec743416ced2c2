#include "display/count.h"

#include <algorithm>

namespace {
using std::chrono::seconds;

std::string twoDigits(long long value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}
}  // namespace

void Count::begin(Machine::Duration at) {
  countedBefore_ = {};
  runningSince_ = at;
}

void Count::pauseOrResume(Machine::Duration at) {
  if (runningSince_) {
    countedBefore_ = countedAt(at);
    runningSince_.reset();
  } else {
    runningSince_ = at;
  }
}

Machine::Duration Count::countedAt(Machine::Duration at) const {
  if (!runningSince_) {
    return countedBefore_;
  }
  return countedBefore_ + std::max(at - *runningSince_, Machine::Duration{});
}

seconds Count::shownAt(Machine::Duration at) const {
  const Machine::Duration counted = countedAt(at);
  switch (mode_) {
    case CountMode::timer:
      return counted >= length_ ? seconds{} : std::chrono::ceil<seconds>(length_ - counted);
    case CountMode::stopwatch:
      return std::min(std::chrono::floor<seconds>(counted), longest);
    case CountMode::none:
      break;
  }
  return {};
}

Machine::Duration Count::nextTurnAfter(Machine::Duration at) const {
  const Machine::Duration counted = countedAt(at);
  const seconds whole = std::chrono::floor<seconds>(counted);
  if (paused() || mode_ == CountMode::none || runOutAt(at) ||
      (mode_ == CountMode::stopwatch && whole >= longest)) {
    return Machine::Duration::max();
  }
  // A timer's lengths are whole seconds, so its time left turns where the time counted does.
  return at + (whole + seconds(1) - counted);
}

bool Count::runOutAt(Machine::Duration at) const {
  return mode_ == CountMode::timer && countedAt(at) >= length_;
}

std::string Count::textOf(seconds shown) {
  const long long total = shown.count();
  return twoDigits(total / 3600) + ":" + twoDigits(total / 60 % 60) + ":" + twoDigits(total % 60);
}
