#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl_speaker.h"
#include "tests/support/sound_capture.h"

using namespace std::chrono_literals;

namespace {

// A scratch file that SDL's disk driver writes to what the device would play.
class DiskAudio : public ScratchFile {
 public:
  explicit DiskAudio(const std::string& label) : ScratchFile(label) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path().c_str(), 1);
  }
};

std::uintmax_t sizeOf(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// Waits, within a generous limit, until the device has written this many samples.
void waitForSamples(const std::filesystem::path& path, std::uintmax_t samples) {
  for (int i = 0; i < 200 && sizeOf(path) < samples * 2; ++i) {
    std::this_thread::sleep_for(25ms);
  }
}

TEST(SdlSpeaker, PlaysATuneNoteThroughTheDiskDriver) {
  const DiskAudio audio("note.raw");
  const std::filesystem::path path = audio.path();
  {
    SdlSpeaker speaker(false);
    speaker.queue(784, 200ms);
    speaker.queue(0, 25ms);
    waitForSamples(path, 14400);  // 0.3 s
  }
  const auto samples = readDiskAudio(path);
  ASSERT_GE(samples.size(), 14400u);

  std::size_t first = samples.size();
  std::size_t last = 0;
  int changes = 0;
  int lastSign = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const int sign = samples[i] > 0 ? 1 : samples[i] < 0 ? -1 : 0;
    if (sign == 0) {
      continue;
    }
    first = std::min(first, i);
    last = i;
    if (lastSign != 0 && sign != lastSign) {
      ++changes;
    }
    lastSign = sign;
  }
  // SDL writes a buffer of silence (512 samples) if its audio thread runs before the device is
  // started; the tone itself begins on a buffer's edge. 0.2 s is 9600 samples, the first and
  // last of them zero in the fade.
  EXPECT_EQ(first % 512, 1u);
  EXPECT_LE(first, 1u + 2 * 512);
  EXPECT_EQ(last - first, 9597u);
  // 784 Hz for 0.2 s is 156.8 periods: 313 changes of sign.
  EXPECT_EQ(changes, 313);
}

TEST(SdlSpeaker, SilenceStopsTheSoundAtOnce) {
  const DiskAudio audio("silence.raw");
  const std::filesystem::path path = audio.path();
  {
    SdlSpeaker speaker(false);
    speaker.queue(1000, 10s);
    waitForSamples(path, 4800);
    speaker.silence();
    const auto silencedAt = sizeOf(path) / 2;
    waitForSamples(path, silencedAt + 9600);
    const auto samples = readDiskAudio(path);
    ASSERT_GE(samples.size(), silencedAt + 9600);
    // What the device had already taken plays out; a few buffers on, all is quiet.
    for (std::size_t i = silencedAt + 4800; i < samples.size(); ++i) {
      ASSERT_EQ(samples[i], 0) << "sample " << i;
    }
  }
}

TEST(SdlSpeaker, DeviceClosesAfterTheWaveHasBeenIdleAWhile) {
  const DiskAudio audio("idle.raw");
  const std::filesystem::path path = audio.path();
  SdlSpeaker speaker(false);
  speaker.queue(784, 50ms);
  waitForSamples(path, 4800);
  // The device stays open for about 2 s after the last sound, then closes: the file stops
  // growing.
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < until) {
    speaker.closeWhenIdle();
    std::this_thread::sleep_for(50ms);
  }
  const auto closedSize = sizeOf(path);
  // It did stay open for a while: a loaded machine may let the disk driver fall behind the
  // clock, so only a second of its two is asked for.
  EXPECT_GE(closedSize, std::uintmax_t{48000 * 2});
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(sizeOf(path), closedSize);

  // The next sound opens it again; the disk driver starts a new file.
  std::filesystem::remove(path);
  speaker.queue(784, 50ms);
  waitForSamples(path, 4800);
  EXPECT_GE(sizeOf(path), std::uintmax_t{4800 * 2});
}

TEST(SdlSpeaker, MutedSpeakerNeverOpensADevice) {
  const DiskAudio audio("muted.raw");
  const std::filesystem::path path = audio.path();
  {
    SdlSpeaker speaker(true);
    speaker.queue(784, 200ms);
    speaker.closeWhenIdle();
    speaker.silence();
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

struct MissingAudioCase {
  const char* name;
  const char* driver;
};

TEST(SdlSpeaker, MissingAudioStaysSilentAndPrintsNothing) {
  // ALSA without its configuration can open no device, and says so on standard error when SDL
  // starts it, opens a device and stops it.
  setenv("ALSA_CONFIG_PATH", "/nonexistent/blockclock-alsa.conf", 1);
  const std::vector<MissingAudioCase> cases = {
      {"an unknown driver", "no-such-driver"},
      {"ALSA with no device", "alsa"},
  };
  for (const MissingAudioCase& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    testing::internal::CaptureStderr();
    {
      SdlSpeaker speaker(false);
      speaker.queue(784, 200ms);
      speaker.closeWhenIdle();
      speaker.silence();
      speaker.queue(784, 200ms);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  unsetenv("ALSA_CONFIG_PATH");
}

}  // namespace
