// Feeds arbitrary text to the tune parser and checks what it gives back: notes that can sound,
// settings that stay in range, and settings untouched by a text it refuses.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/tune.h"

namespace {
using namespace std::chrono_literals;

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool inRange(const TuneSettings& settings) {
  return settings.tempo >= 32 && settings.tempo <= 255 && settings.octave >= 0 &&
         settings.octave <= 6 && settings.length >= 1 && settings.length <= 64;
}

bool sameSettings(const TuneSettings& a, const TuneSettings& b) {
  return a.tempo == b.tempo && a.octave == b.octave && a.length == b.length;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TuneSettings settings;
  const auto notes = parseTune(text, settings);
  require(inRange(settings));
  if (!notes) {
    require(sameSettings(settings, TuneSettings{}));
    return 0;
  }
  for (const TuneNote& note : *notes) {
    // C flat of octave 0 is the lowest note (62 Hz), B sharp of octave 6 the highest (8372 Hz).
    require(note.frequency >= 62 && note.frequency <= 8372);
    require(note.sounding > 0ns && note.rest > 0ns && note.rest < note.sounding);
    // From tempo 255 with length 64 (about 14.7 ms) to tempo 32 with length 1 (7.5 s).
    const auto whole = note.sounding + note.rest;
    require(whole >= 14'705'882ns && whole <= 7'500ms);
  }
  // Whether a text is good never depends on the settings it starts from.
  TuneSettings again = settings;
  const auto second = parseTune(text, again);
  require(second.has_value() && second->size() == notes->size() && inRange(again));
  return 0;
}
