#pragma once

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

// The settings a tune text changes; they last from one tune to the next.
struct TuneSettings {
  int tempo = 120;  // quarter notes a minute, 32 to 255
  int octave = 4;   // 0 to 6, each from C up to B
  int length = 4;   // 1/length of a whole note, 1 to 64
};

// One note of a tune: it sounds for 7/8 of its length and is silent for the rest.
struct TuneNote {
  int frequency = 0;
  std::chrono::nanoseconds sounding{};
  std::chrono::nanoseconds rest{};
};

// The whole-hertz frequency of a note: semitone 0 is C of the octave, -1 is the B below it.
int noteFrequency(int octave, int semitone);

// Parses a tune text (either case, blanks ignored). Gives nothing for a text outside the
// notation; settings change only when the whole text is good.
std::optional<std::vector<TuneNote>> parseTune(std::string_view text, TuneSettings& settings);
