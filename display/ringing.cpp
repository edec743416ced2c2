#include "display/ringing.h"

#include <algorithm>

#include "services/fatal.h"
#include "services/tune.h"

namespace {
// Passes come at least once a second while the clock runs, each at the half second; what is
// queued reaches past the next one with room to spare.
constexpr Machine::Duration queuedAhead = std::chrono::milliseconds(1500);

Machine::Duration tuneLength(std::string_view tune) {
  // The tune sets its own tempo, octave and length, so the settings it starts from do not matter.
  TuneSettings settings;
  const auto notes = parseTune(tune, settings);
  if (!notes) {
    illegalFunctionCall();
  }
  Machine::Duration length{};
  for (const TuneNote& note : *notes) {
    length += note.sounding + note.rest;
  }
  return length;
}
}  // namespace

Ringing::Ringing(std::string_view tune, Machine::Duration period, Machine::Duration longest)
    : tune_(tune), rest_(period - tuneLength(tune)), period_(period), longest_(longest) {
  if (rest_ < Machine::Duration{}) {
    illegalFunctionCall();
  }
}

void Ringing::start(SpeakerClock& clock) {
  ringing_ = true;
  queuedUntil_ = clock.startTune(tune_, rest_);
  // Its time counts from its first note, wherever that fell; the repetitions follow each other
  // exactly, so the last that fits ends with it.
  endsAt_ = queuedUntil_ - period_ + longest_;
  keepUp(clock);
}

void Ringing::keepUp(SpeakerClock& clock) {
  if (!ringing_) {
    return;
  }
  const Machine::Instant now = clock.now();
  while (queuedUntil_ < now + queuedAhead && std::max(queuedUntil_, now) + period_ <= endsAt_) {
    queuedUntil_ = clock.startTune(tune_, rest_);
  }
  // Once the last repetition that fits has played out, the ringing is over.
  if (now >= queuedUntil_) {
    ringing_ = false;
  }
}

void Ringing::stop(SpeakerClock& clock) {
  if (ringing_) {
    clock.silence();
    ringing_ = false;
  }
}
