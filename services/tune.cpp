#include "services/tune.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace {
// Semitones above C of the letters A to G.
constexpr std::array<int, 7> letterSemitones = {9, 11, 0, 2, 4, 5, 7};

// Any number above every range of the notation reads as this, so a long run of digits can
// neither overflow nor wrap back into range.
constexpr int tooLarge = 1000;

class TuneReader {
 public:
  explicit TuneReader(std::string_view text) {
    // Blanks mean nothing anywhere in a tune, even inside a number, so they go first.
    for (const char c : text) {
      if (c != ' ') {
        text_.push_back(c);
      }
    }
  }

  bool atEnd() const { return at_ == text_.size(); }

  char nextLetter() {
    const char c = text_[at_++];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }

  bool accept(char c) {
    if (!atEnd() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  bool digitFollows() const { return !atEnd() && text_[at_] >= '0' && text_[at_] <= '9'; }

  // The number that must follow a command; nothing when there is none or it is out of range.
  std::optional<int> number(int lowest, int highest) {
    if (!digitFollows()) {
      return std::nullopt;
    }
    int value = 0;
    while (digitFollows()) {
      value = value * 10 + (text_[at_++] - '0');
      if (value > tooLarge) {
        value = tooLarge;
      }
    }
    if (value < lowest || value > highest) {
      return std::nullopt;
    }
    return value;
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

// Rounds num/den to the nearest whole number, halves up; both are positive.
std::int64_t roundedQuotient(std::int64_t num, std::int64_t den) { return (num + den / 2) / den; }

TuneNote makeNote(int frequency, int tempo, int length) {
  // A whole note is four beats, so a note of length L at tempo T lasts 240/(T*L) seconds.
  const std::int64_t beatUnits = std::int64_t{tempo} * length;
  const std::int64_t total = roundedQuotient(240'000'000'000, beatUnits);
  const std::int64_t sounding = roundedQuotient(210'000'000'000, beatUnits);
  return TuneNote{frequency, std::chrono::nanoseconds(sounding),
                  std::chrono::nanoseconds(total - sounding)};
}
}  // namespace

int noteFrequency(int octave, int semitone) {
  // Octave 6 is the reference: A there is 7040 Hz. Lower octaves halve it once per octave from
  // the rounded value, so each octave's note is exactly what the octave above rounds down to.
  const int topOctave =
      static_cast<int>(std::lround(7040.0 * std::exp2(static_cast<double>(semitone - 9) / 12.0)));
  // Only octaves 0 to 6 exist; anything else is held to the nearest so the shift stays defined.
  const int divisor = 1 << (6 - std::clamp(octave, 0, 6));
  return (topOctave + divisor / 2) / divisor;
}

std::optional<std::vector<TuneNote>> parseTune(std::string_view text, TuneSettings& settings) {
  // The settings change only once the whole text has proved good.
  TuneSettings next = settings;
  std::vector<TuneNote> notes;
  TuneReader reader(text);
  while (!reader.atEnd()) {
    const char letter = reader.nextLetter();
    if (letter >= 'A' && letter <= 'G') {
      int semitone = letterSemitones[static_cast<std::size_t>(letter - 'A')];
      if (reader.accept('-')) {
        --semitone;
      } else if (reader.accept('+') || reader.accept('#')) {
        ++semitone;
      }
      int length = next.length;
      if (reader.digitFollows()) {
        const auto own = reader.number(1, 64);
        if (!own) {
          return std::nullopt;
        }
        length = *own;
      }
      notes.push_back(makeNote(noteFrequency(next.octave, semitone), next.tempo, length));
      continue;
    }
    std::optional<int> value;
    switch (letter) {
      case 'T':
        value = reader.number(32, 255);
        if (value) {
          next.tempo = *value;
        }
        break;
      case 'O':
        value = reader.number(0, 6);
        if (value) {
          next.octave = *value;
        }
        break;
      case 'L':
        value = reader.number(1, 64);
        if (value) {
          next.length = *value;
        }
        break;
      default:
        break;
    }
    if (!value) {
      return std::nullopt;
    }
  }
  settings = next;
  return notes;
}
