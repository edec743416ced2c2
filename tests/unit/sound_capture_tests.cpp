// The sound reader of the end-to-end tests: the speaker's wave split back into its tones and
// rests.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "host/square_wave.h"
#include "tests/support/sound_capture.h"

using namespace std::chrono_literals;

TEST(SoundCapture, SplitsTheSpeakersWaveIntoTonesAndRests) {
  // Two tones handed on at once meet in two zero samples and stay two tones; a rest of
  // a zero frequency is listed; the quiet before and after is not a piece.
  SquareWave wave(diskAudioRate);
  wave.queue(0, 10ms);
  wave.queue(1000, 50ms);
  wave.queue(2000, 50ms);
  wave.queue(0, 25ms);
  wave.queue(784, 175ms);
  std::vector<std::int16_t> samples(15360);  // 320 ms
  wave.render(samples.data(), samples.size());

  const HeardSound heard = splitIntoPieces(samples);
  const std::vector<ExpectedPiece> expected = {{1000, 50}, {2000, 50}, {0, 25}, {784, 175}};
  EXPECT_EQ(soundDifferences(expected, heard.pieces), "") << describeSound(heard.pieces);
  EXPECT_DOUBLE_EQ(heard.leadingSilenceMs, 10);
  EXPECT_DOUBLE_EQ(heard.trailingSilenceMs, 10);
  ASSERT_EQ(heard.pieces.size(), 4U);
  EXPECT_DOUBLE_EQ(heard.pieces[1].startMs, 60);
  EXPECT_DOUBLE_EQ(heard.pieces[3].startMs, 135);
}
