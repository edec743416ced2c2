#include "tests/support/sound_capture.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {
constexpr double frequencyTolerance = 0.01;  // of the frequency expected
constexpr double lengthToleranceMs = 3;

double millisecondsOf(std::size_t samples, int rate) {
  return static_cast<double>(samples) * 1000.0 / rate;
}

int signOf(std::int16_t sample) { return sample > 0 ? 1 : sample < 0 ? -1 : 0; }

// The frequency of the non-zero samples from `begin` to `end`: half a period between each two
// neighbouring sign changes, averaged over all of them.
int frequencyOf(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end,
                int rate) {
  std::size_t firstChange = 0;
  std::size_t lastChange = 0;
  std::size_t changes = 0;
  int lastSign = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const int sign = signOf(samples[i]);
    if (sign == 0) {
      continue;
    }
    if (lastSign != 0 && sign != lastSign) {
      if (changes == 0) {
        firstChange = i;
      }
      lastChange = i;
      ++changes;
    }
    lastSign = sign;
  }
  if (changes < 2) {
    return 0;
  }
  const double halfPeriods = static_cast<double>(changes - 1);
  return static_cast<int>(
      std::lround(halfPeriods * rate / (2.0 * static_cast<double>(lastChange - firstChange))));
}

std::string describePiece(int frequency, double lengthMs) {
  char text[64];
  if (frequency == 0) {
    std::snprintf(text, sizeof text, "rest %.1f ms", lengthMs);
  } else {
    std::snprintf(text, sizeof text, "%d Hz %.1f ms", frequency, lengthMs);
  }
  return text;
}

bool agrees(const ExpectedPiece& expected, const HeardPiece& heard) {
  const bool frequencyAgrees =
      expected.frequency == 0
          ? heard.frequency == 0
          : heard.frequency != 0 && std::abs(heard.frequency - expected.frequency) <=
                                        frequencyTolerance * expected.frequency;
  return frequencyAgrees && std::abs(heard.lengthMs - expected.lengthMs) <= lengthToleranceMs;
}
}  // namespace

ScratchFile::ScratchFile(const std::string& label) {
  static std::atomic<int> made{0};
  path_ = (std::filesystem::temp_directory_path() /
           ("blockclock-" + std::to_string(getpid()) + "-" + std::to_string(++made) + "-" + label))
              .string();
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScratchFile::~ScratchFile() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::int16_t> readDiskAudio(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::int16_t> samples;
  std::int16_t sample = 0;
  while (file.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
    samples.push_back(sample);
  }
  return samples;
}

HeardSound splitIntoPieces(const std::vector<std::int16_t>& samples, int rate) {
  // The runs of non-zero samples; a single zero sample inside a run does not end it, since only
  // a tone's two faded ends touch zero.
  struct Run {
    std::size_t begin;
    std::size_t end;
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) {
      continue;
    }
    if (!runs.empty() && i - runs.back().end <= 1) {
      runs.back().end = i + 1;
    } else {
      runs.push_back(Run{i, i + 1});
    }
  }

  HeardSound sound;
  if (runs.empty()) {
    sound.leadingSilenceMs = millisecondsOf(samples.size(), rate);
    return sound;
  }
  // Each tone owns the zero sample before and after its run.
  const auto toneBegin = [](const Run& run) { return run.begin == 0 ? 0 : run.begin - 1; };
  const auto toneEnd = [&](const Run& run) { return std::min(run.end + 1, samples.size()); };
  const std::size_t oneMillisecond = static_cast<std::size_t>(rate / 1000);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) {
      const std::size_t restBegin = toneEnd(runs[i - 1]);
      const std::size_t restEnd = std::max(restBegin, toneBegin(runs[i]));
      if (restEnd - restBegin >= oneMillisecond) {
        sound.pieces.push_back(HeardPiece{0, millisecondsOf(restBegin, rate),
                                          millisecondsOf(restEnd - restBegin, rate)});
      }
    }
    const std::size_t begin = toneBegin(runs[i]);
    const std::size_t end = toneEnd(runs[i]);
    sound.pieces.push_back(HeardPiece{frequencyOf(samples, runs[i].begin, runs[i].end, rate),
                                      millisecondsOf(begin, rate),
                                      millisecondsOf(end - begin, rate)});
  }
  sound.leadingSilenceMs = millisecondsOf(toneBegin(runs.front()), rate);
  sound.trailingSilenceMs = millisecondsOf(samples.size() - toneEnd(runs.back()), rate);
  return sound;
}

std::vector<HeardPiece> tonesOf(const HeardSound& sound) {
  std::vector<HeardPiece> tones;
  for (const HeardPiece& piece : sound.pieces) {
    if (piece.frequency != 0) {
      tones.push_back(piece);
    }
  }
  return tones;
}

std::string soundDifferences(const std::vector<ExpectedPiece>& expected,
                             const std::vector<HeardPiece>& heard) {
  std::string differences;
  if (expected.size() != heard.size()) {
    differences += std::to_string(expected.size()) + " pieces expected, " +
                   std::to_string(heard.size()) + " heard\n";
  }
  for (std::size_t i = 0; i < std::max(expected.size(), heard.size()); ++i) {
    if (i < expected.size() && i < heard.size() && agrees(expected[i], heard[i])) {
      continue;
    }
    differences += "piece " + std::to_string(i + 1) + ": expected " +
                   (i < expected.size() ? describePiece(expected[i].frequency, expected[i].lengthMs)
                                        : std::string("nothing")) +
                   ", heard " +
                   (i < heard.size() ? describePiece(heard[i].frequency, heard[i].lengthMs)
                                     : std::string("nothing")) +
                   "\n";
  }
  return differences;
}

std::string describeSound(const std::vector<HeardPiece>& pieces) {
  std::string text;
  for (const HeardPiece& piece : pieces) {
    text += (text.empty() ? "" : ", ") + describePiece(piece.frequency, piece.lengthMs);
  }
  return text.empty() ? "nothing" : text;
}
