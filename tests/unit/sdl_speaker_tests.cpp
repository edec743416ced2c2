#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl_speaker.h"
#include "tests/support/sound_capture.h"

using namespace std::chrono_literals;

namespace {
using Clock = std::chrono::steady_clock;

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

// The threads of this process: the test's own and whatever the speaker and SDL started.
std::size_t threadCount() {
  // A sanitizer starts a thread of its own along with the first; that one is there from now on.
  static const bool sanitizerThreadStarted = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)sanitizerThreadStarted;
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    ++count;
  }
  return count;
}

// Checks `condition` every 20 ms until it holds or `timeout` has passed.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s) {
  const auto until = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= until) {
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A clock that moves only when the test moves it.
struct TestClock {
  std::shared_ptr<std::atomic<Clock::rep>> ticks = std::make_shared<std::atomic<Clock::rep>>(0);

  std::function<Clock::time_point()> reader() const {
    return [ticks = ticks] { return Clock::time_point(Clock::duration(ticks->load())); };
  }
  void advance(Clock::duration by) const { *ticks += by.count(); }
};

TEST(SdlSpeaker, SilentAndPromptWhenSdl2CannotBeLoaded) {
  struct Case {
    const char* label;
    const char* library;
  };
  const std::vector<Case> cases = {
      {"a missing file", "/nonexistent/libSDL2-2.0.so.0"},
      {"a name the dynamic loader does not know", "libSDL2-nonexistent.so.0"},
      {"a library that is not SDL", "libz.so.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const DiskAudio audio("unloadable.raw");
    const std::filesystem::path path = audio.path();
    const std::size_t threadsBefore = threadCount();
    testing::internal::CaptureStderr();
    {
      SdlSpeaker speaker(false, &Clock::now, c.library);
      const auto before = Clock::now();
      speaker.queue(784, 200ms);
      speaker.closeWhenIdle();
      // Nothing waits on the sound: the caller keeps its own time.
      EXPECT_LT(Clock::now() - before, 100ms);
      EXPECT_TRUE(eventually([&] { return threadCount() == threadsBefore; }));
      speaker.queue(784, 200ms);
      speaker.silence();
      EXPECT_TRUE(eventually([&] { return threadCount() == threadsBefore; }));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST(SdlSpeaker, AudioRunsFromAToneUntilTheQuietHasLastedOnTheSpeakersClock) {
  const DiskAudio audio("lifetime.raw");
  const std::filesystem::path path = audio.path();
  const TestClock clock;
  const std::size_t threadsBefore = threadCount();
  SdlSpeaker speaker(false, clock.reader());
  EXPECT_EQ(threadCount(), threadsBefore) << "nothing runs before the first tone";
  EXPECT_FALSE(speaker.fellQuiet()) << "nothing has sounded";

  speaker.queue(784, 50ms);
  waitForSamples(path, 4800);
  EXPECT_GT(threadCount(), threadsBefore);
  EXPECT_FALSE(speaker.fellQuiet()) << "the sound runs";
  // Real time passes but the speaker's clock stands: the device stays open.
  std::this_thread::sleep_for(2500ms);
  EXPECT_GT(threadCount(), threadsBefore);
  clock.advance(1500ms);
  std::this_thread::sleep_for(300ms);
  EXPECT_GT(threadCount(), threadsBefore) << "closed before two quiet seconds";
  const auto sizeWhileOpen = sizeOf(path);
  clock.advance(600ms);
  // Device and SDL's audio are gone, and with them every thread the sound started.
  EXPECT_TRUE(eventually([&] { return threadCount() == threadsBefore; }, 2s));
  EXPECT_TRUE(speaker.fellQuiet());
  EXPECT_FALSE(speaker.fellQuiet()) << "said once for each time the sound ends";
  EXPECT_GT(sizeOf(path), sizeWhileOpen) << "the device stopped taking samples while open";
  const auto closedSize = sizeOf(path);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(sizeOf(path), closedSize);

  // The next tone starts it all again; the disk driver starts a new file.
  std::filesystem::remove(path);
  speaker.queue(784, 50ms);
  waitForSamples(path, 4800);
  EXPECT_GE(sizeOf(path), std::uintmax_t{4800 * 2});
  EXPECT_GT(threadCount(), threadsBefore);
}

// SDL's disk driver writing into a FIFO: a device whose open never returns while nobody reads,
// and one that stops taking samples when its reader stops reading.
class HungFifo {
 public:
  HungFifo() : file_("hung.fifo") {
    EXPECT_EQ(mkfifo(file_.path().c_str(), 0600), 0);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.path().c_str(), 1);
  }
  // Lets whatever still writes finish, so the process can end: it reads on in the background
  // until the end of the process.
  ~HungFifo() {
    if (reader_ < 0) {
      openReader();
    }
    std::thread([fd = reader_] {
      char bytes[4096];
      pollfd watched{fd, POLLIN, 0};
      while (poll(&watched, 1, -1) >= 0) {
        if (read(fd, bytes, sizeof bytes) == 0) {
          std::this_thread::sleep_for(10ms);
        }
      }
    }).detach();
  }

  // A reader that does not read: the writer's open returns, its writes fill the FIFO.
  void openReader() { reader_ = open(file_.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
  int waiting() const {
    int bytes = 0;
    ioctl(reader_, FIONREAD, &bytes);
    return bytes;
  }
  // Reads what arrives within `span`, as samples.
  std::vector<std::int16_t> readFor(std::chrono::milliseconds span) const {
    std::vector<std::int16_t> samples;
    std::string bytes;
    const auto until = Clock::now() + span;
    while (Clock::now() < until) {
      char chunk[4096];
      const ssize_t count = read(reader_, chunk, sizeof chunk);
      if (count > 0) {
        bytes.append(chunk, static_cast<std::size_t>(count));
      } else {
        std::this_thread::sleep_for(5ms);
      }
    }
    samples.resize(bytes.size() / 2);
    if (!samples.empty()) {
      std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    }
    return samples;
  }

 private:
  ScratchFile file_;
  int reader_ = -1;
};

std::size_t soundingSamples(const std::vector<std::int16_t>& samples) {
  return static_cast<std::size_t>(
      std::count_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; }));
}

TEST(SdlSpeaker, GivesUpOnADeviceThatNeverOpens) {
  HungFifo fifo;
  auto speaker = std::make_unique<SdlSpeaker>(false);
  const auto before = Clock::now();
  speaker->queue(784, 300ms);
  speaker->closeWhenIdle();
  EXPECT_LT(Clock::now() - before, 100ms) << "the caller waited on the device";
  // The open has not returned in over a second: from now on all is silent.
  std::this_thread::sleep_for(1200ms);
  speaker->closeWhenIdle();
  EXPECT_FALSE(speaker->fellQuiet()) << "the open that hangs may yet say something";
  speaker->queue(1000, 500ms);
  // The end does not wait for the open that hangs.
  const auto ending = Clock::now();
  speaker.reset();
  EXPECT_LT(Clock::now() - ending, 500ms);

  // When the open returns at last, the device plays nothing of what was queued.
  fifo.openReader();
  const auto samples = fifo.readFor(800ms);
  EXPECT_EQ(soundingSamples(samples), 0u) << "of " << samples.size() << " samples";
}

TEST(SdlSpeaker, GivesUpOnADeviceThatStopsTakingSamples) {
  HungFifo fifo;
  fifo.openReader();
  auto speaker = std::make_unique<SdlSpeaker>(false);
  speaker->queue(784, 5s);
  // The FIFO takes 64 KiB, about 0.7 s of sound; then the device's writes wait.
  ASSERT_TRUE(eventually([&] { return fifo.waiting() >= 65536; }));
  std::this_thread::sleep_for(1500ms);
  speaker->queue(1000, 1s);
  // The end does not wait for the device either.
  const auto ending = Clock::now();
  speaker.reset();
  EXPECT_LT(Clock::now() - ending, 500ms);
  // What the device had taken comes out of the FIFO; after it, nothing but silence.
  const auto samples = fifo.readFor(1500ms);
  ASSERT_GT(samples.size(), 65536u / 2);
  const std::vector<std::int16_t> after(samples.begin() + 65536 / 2 + 4096, samples.end());
  EXPECT_EQ(soundingSamples(after), 0u) << "of " << after.size() << " samples";
}

}  // namespace
