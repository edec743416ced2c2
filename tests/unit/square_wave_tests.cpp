#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/square_wave.h"

using namespace std::chrono_literals;

namespace {

// Renders count samples in chunks of the given size, as an audio callback would.
std::vector<std::int16_t> renderAll(SquareWave& wave, std::size_t count, std::size_t chunk = 512) {
  std::vector<std::int16_t> samples(count, 12345);
  for (std::size_t at = 0; at < count; at += chunk) {
    wave.render(samples.data() + at, std::min(chunk, count - at));
  }
  return samples;
}

// Where the wave changes sign within [begin, end), zero samples skipped.
std::vector<std::size_t> signChanges(const std::vector<std::int16_t>& samples, std::size_t begin,
                                     std::size_t end) {
  std::vector<std::size_t> changes;
  int lastSign = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const int sign = samples[i] > 0 ? 1 : samples[i] < 0 ? -1 : 0;
    if (sign != 0 && lastSign != 0 && sign != lastSign) {
      changes.push_back(i);
    }
    if (sign != 0) {
      lastSign = sign;
    }
  }
  return changes;
}

void expectHalfPeriod(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end,
                      std::size_t halfPeriod, std::size_t changeCount) {
  const auto changes = signChanges(samples, begin, end);
  ASSERT_EQ(changes.size(), changeCount);
  for (std::size_t i = 1; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i] - changes[i - 1], halfPeriod)
        << "between sign changes " << i << " and " << i + 1;
  }
}

void expectSilent(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    ASSERT_EQ(samples[i], 0) << "sample " << i;
  }
}

TEST(SquareWave, ToneHasItsPeriodFadesInAndOutThenFallsSilent) {
  SquareWave wave(48000);
  wave.queue(1000, 10ms);
  const auto samples = renderAll(wave, 600);

  // 1000 Hz at 48 kHz: a half period of 24 samples, 20 halves in 480 samples.
  expectHalfPeriod(samples, 0, 480, 24, 19);
  EXPECT_EQ(signChanges(samples, 0, 480).front(), 24u);

  // The 3 ms fade is 144 samples at each end.
  EXPECT_EQ(samples[0], 0);
  EXPECT_EQ(samples[1], 41);
  EXPECT_EQ(samples[72], -3000);
  EXPECT_EQ(samples[144], 6000);
  EXPECT_EQ(samples[240], 6000);
  EXPECT_EQ(samples[263], 6000);
  EXPECT_EQ(samples[264], -6000);
  EXPECT_EQ(samples[407], 3000);
  EXPECT_EQ(samples[478], -41);
  EXPECT_EQ(samples[479], 0);

  expectSilent(samples, 480, 600);
  EXPECT_TRUE(wave.idle());
}

TEST(SquareWave, ToneShorterThanTwoFadesFadesOverHalfItsLengthEachSide) {
  SquareWave wave(48000);
  // 1 ms is 48 samples; at 100 Hz they all lie in the first, positive half period.
  wave.queue(100, 1ms);
  const auto samples = renderAll(wave, 60);
  EXPECT_EQ(samples[0], 0);
  EXPECT_EQ(samples[12], 3000);
  EXPECT_EQ(samples[23], 5750);
  EXPECT_EQ(samples[24], 5750);
  EXPECT_EQ(samples[35], 3000);
  EXPECT_EQ(samples[47], 0);
  expectSilent(samples, 48, 60);
}

TEST(SquareWave, RestAndEmptyQueueAreSilent) {
  SquareWave wave(48000);
  EXPECT_TRUE(wave.idle());
  expectSilent(renderAll(wave, 100), 0, 100);

  wave.queue(0, 5ms);
  wave.queue(1000, 5ms);
  EXPECT_FALSE(wave.idle());
  const auto samples = renderAll(wave, 600);
  expectSilent(samples, 0, 240);
  // The tone's own fade starts at zero; 240 samples are too few for two whole fades, so it
  // rises over 120.
  EXPECT_EQ(samples[240], 0);
  EXPECT_EQ(samples[241], 50);
  expectHalfPeriod(samples, 240, 480, 24, 9);
  expectSilent(samples, 480, 600);
}

TEST(SquareWave, TonesPlayBackToBackInOrder) {
  SquareWave wave(48000);
  wave.queue(1000, 10ms);
  wave.queue(2000, 10ms);
  wave.queue(3000, 5ms);
  // Chunks of 7 samples cross every boundary between tones somewhere inside a chunk.
  const auto samples = renderAll(wave, 1300, 7);
  expectHalfPeriod(samples, 0, 480, 24, 19);
  expectHalfPeriod(samples, 480, 960, 12, 39);
  expectHalfPeriod(samples, 960, 1200, 8, 29);
  EXPECT_EQ(samples[480], 0);
  EXPECT_EQ(samples[960], 0);
  expectSilent(samples, 1200, 1300);
}

TEST(SquareWave, ClearDropsEverythingAtOnce) {
  SquareWave wave(48000);
  wave.queue(1000, 1s);
  wave.queue(2000, 1s);
  const auto before = renderAll(wave, 300);
  EXPECT_EQ(before[200], 6000);
  wave.clear();
  EXPECT_TRUE(wave.idle());
  expectSilent(renderAll(wave, 300), 0, 300);

  // A tone queued after the clear starts from its own beginning.
  wave.queue(1000, 10ms);
  const auto after = renderAll(wave, 480);
  EXPECT_EQ(after[0], 0);
  EXPECT_EQ(after[144], 6000);
  expectHalfPeriod(after, 0, 480, 24, 19);
}

struct LengthCase {
  const char* name;
  std::chrono::nanoseconds length;
  std::size_t samples;
};

TEST(SquareWave, LengthsRoundToTheNearestSample) {
  const std::vector<LengthCase> cases = {
      {"10 ms", 10ms, 480},
      {"just under half a sample more", 10'010'416ns, 480},
      {"just over half a sample more", 10'010'417ns, 481},
      {"under half a sample", 10ns, 0},
      {"nothing", 0ns, 0},
      {"negative", -5ms, 0},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.name);
    SquareWave wave(48000);
    wave.queue(0, c.length);
    std::size_t played = 0;
    std::int16_t sample = 0;
    while (!wave.idle() && played < 1000) {
      wave.render(&sample, 1);
      ++played;
    }
    EXPECT_EQ(played, c.samples);
  }
}

TEST(SquareWave, ExtremeTonesStayInRange) {
  SquareWave wave(48000);
  // Above half the sample rate the wave aliases; it must still render within the amplitude.
  wave.queue(32767, 10ms);
  wave.queue(37, std::chrono::nanoseconds::max());
  const auto samples = renderAll(wave, 2000);
  for (const std::int16_t sample : samples) {
    ASSERT_LE(std::abs(sample), 6000);
  }
  EXPECT_FALSE(wave.idle());
  wave.clear();
  EXPECT_TRUE(wave.idle());
}

TEST(SquareWave, AudioThreadRendersWhileTheProgramQueuesAndClears) {
  SquareWave wave(48000);
  std::atomic<bool> stop = false;
  std::atomic<long> outOfRange = 0;
  std::thread audio([&] {
    std::vector<std::int16_t> buffer(256);
    while (!stop) {
      wave.render(buffer.data(), buffer.size());
      for (const std::int16_t sample : buffer) {
        if (std::abs(sample) > 6000) {
          ++outOfRange;
        }
      }
    }
  });
  for (int round = 0; round < 2000; ++round) {
    wave.queue(440 + round, 1ms);
    wave.queue(0, 100us);
    if (round % 7 == 0) {
      wave.clear();
    }
    (void)wave.idle();
  }
  wave.clear();
  EXPECT_TRUE(wave.idle());
  stop = true;
  audio.join();
  EXPECT_EQ(outOfRange.load(), 0);
}

}  // namespace
