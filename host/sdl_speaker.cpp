#include "host/sdl_speaker.h"

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "host/square_wave.h"
#include "host/standard_error.h"

namespace {
using namespace std::chrono_literals;

constexpr int sampleRate = 48000;
// About 10 ms a buffer: short enough that a tone starts promptly after it is queued.
constexpr Uint16 bufferSamples = 512;
// The device stays open this long after the last sound, so a tune's notes and the next tone do
// not each pay for opening it.
constexpr auto closeAfterIdle = 2s;
// A device that would not open is not asked again sooner than this.
constexpr auto retryOpenAfter = 5s;
// A device call that has not returned after this long, or a device that has taken no samples for
// this long while some wait, has hung.
constexpr auto answerWithin = 1s;
// How often the sound thread looks at the queue while the device is open.
constexpr auto lookEvery = 50ms;
// How long the end of the program waits for the sound thread to close the device.
constexpr auto endWaitsAtMost = 1s;

// Set once a sound thread has been left to itself; it may hold a stream half written.
std::atomic<bool> soundThreadLeftBehind{false};

// SDL's messages would land in the middle of the clock's screen.
void dropLogMessage(void*, int, SDL_LogPriority, const char*) {}
}  // namespace

struct SdlSpeaker::Sound {
  Sound(std::function<Clock::time_point()> clock, std::string from)
      : wave(sampleRate), now(std::move(clock)), library(std::move(from)) {}

  void run(const std::shared_ptr<Sound>& self);
  void playOnce();
  bool feedUntilQuiet(std::unique_lock<std::mutex>& lock);
  template <typename Call>
  auto deviceCall(Call call);
  void giveUp();
  void noticeHungCall();
  static void fill(void* userdata, Uint8* stream, int length);

  SquareWave wave;
  const std::function<Clock::time_point()> now;
  const std::string library;
  std::atomic<Clock::rep> fedAt{0};  // when the device last took samples
  bool sdlLoaded = false;            // set on the sound thread

  std::mutex mutex;  // guards what follows
  std::condition_variable changed;
  bool threadRunning = false;
  bool threadEnded = false;  // since fellQuiet() last said so
  bool ending = false;       // the speaker is gone
  bool unavailable = false;  // SDL or its audio cannot be started: silent from now on
  bool gaveUp = false;       // a device hung: silent from now on
  std::optional<Clock::time_point> callSince;  // a device call has been running since then
  std::optional<Clock::time_point> openFailedAt;
};

void SdlSpeaker::Sound::fill(void* userdata, Uint8* stream, int length) {
  auto* sound = static_cast<Sound*>(userdata);
  sound->wave.render(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2);
  sound->fedAt.store(sound->now().time_since_epoch().count());
}

template <typename Call>
auto SdlSpeaker::Sound::deviceCall(Call call) {
  {
    const std::lock_guard lock(mutex);
    callSince = now();
  }
  const auto result = call();
  const std::lock_guard lock(mutex);
  callSince.reset();
  return result;
}

void SdlSpeaker::Sound::giveUp() {
  gaveUp = true;
  wave.clear();
  soundThreadLeftBehind = true;
  changed.notify_all();
}

void SdlSpeaker::Sound::noticeHungCall() {
  if (!gaveUp && callSince && now() - *callSince > answerWithin) {
    giveUp();
  }
}

void SdlSpeaker::Sound::run(const std::shared_ptr<Sound>& self) {
  for (;;) {
    playOnce();
    std::unique_lock lock(mutex);
    // Something queued while the device was closing opens it again.
    if (!gaveUp && !ending && !unavailable && !openFailedAt && !wave.idle()) {
      continue;
    }
    if (gaveUp) {
      // SDL's audio thread may still call back into this one day; it stays.
      static std::mutex keeping;
      static auto* const kept = new std::vector<std::shared_ptr<Sound>>;
      const std::lock_guard keep(keeping);
      kept->push_back(self);
    }
    const bool sdlCalled = sdlLoaded;
    threadRunning = false;
    threadEnded = !gaveUp;
    changed.notify_all();
    lock.unlock();
    if (sdlCalled) {
      SDL_TLSCleanup();  // what SDL keeps for this thread would outlive it otherwise
    }
    return;
  }
}

// One time round: starts SDL's audio, opens the device, plays until all has been quiet for a
// while, then closes the device and stops SDL's audio. A call that returns only after the
// speaker has given up on it still has what it started undone; a device that stopped taking
// samples is left as it is, since closing it would wait on it.
void SdlSpeaker::Sound::playOnce() {
  const bool started = deviceCall([this] {
    if (!loadSdl(library.c_str())) {
      return false;
    }
    sdlLoaded = true;
    SDL_LogSetOutputFunction(dropLogMessage, nullptr);
    const QuietStandardError quiet;
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  });
  std::unique_lock lock(mutex);
  if (!started) {
    unavailable = true;
    wave.clear();
    return;
  }
  if (gaveUp || ending) {
    lock.unlock();
    deviceCall([] {
      const QuietStandardError quiet;
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return true;
    });
    return;
  }
  lock.unlock();

  const SDL_AudioDeviceID device = deviceCall([this] {
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = bufferSamples;
    wanted.callback = &Sound::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    const QuietStandardError quiet;
    // No changes allowed: SDL converts to whatever the hardware wants, so the wave's own format
    // always holds. The tone is queued already, so the first buffer holds it.
    const SDL_AudioDeviceID opened = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (opened != 0) {
      fedAt.store(now().time_since_epoch().count());
      SDL_PauseAudioDevice(opened, 0);
    }
    return opened;
  });
  lock.lock();
  if (device == 0) {
    openFailedAt = now();
    wave.clear();  // nothing would ever play it
  } else if (!gaveUp && !feedUntilQuiet(lock)) {
    return;
  }
  lock.unlock();
  deviceCall([device] {
    const QuietStandardError quiet;
    if (device != 0) {
      SDL_CloseAudioDevice(device);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return true;
  });
}

// Plays until all has been quiet for a while or the speaker ends; false when the device stopped
// taking samples.
bool SdlSpeaker::Sound::feedUntilQuiet(std::unique_lock<std::mutex>& lock) {
  std::optional<Clock::time_point> quietSince;
  while (!ending && !gaveUp) {
    const Clock::time_point at = now();
    if (!wave.idle()) {
      quietSince.reset();
      if (at - Clock::time_point(Clock::duration(fedAt.load())) > answerWithin) {
        giveUp();
        return false;
      }
    } else if (!quietSince) {
      quietSince = at;
    } else if (at - *quietSince >= closeAfterIdle) {
      break;
    }
    changed.wait_for(lock, lookEvery);
  }
  return true;
}

SdlSpeaker::SdlSpeaker(bool muted, std::function<Clock::time_point()> now, std::string library)
    : sound_(std::make_shared<Sound>(std::move(now), std::move(library))) {
  sound_->unavailable = muted;
}

SdlSpeaker::~SdlSpeaker() {
  Sound& sound = *sound_;
  std::unique_lock lock(sound.mutex);
  sound.ending = true;
  sound.wave.clear();
  sound.changed.notify_all();
  const auto deadline = std::chrono::steady_clock::now() + endWaitsAtMost;
  while (sound.threadRunning && !sound.gaveUp) {
    sound.noticeHungCall();
    if (std::chrono::steady_clock::now() >= deadline) {
      soundThreadLeftBehind = true;
      break;
    }
    sound.changed.wait_for(lock, lookEvery);
  }
}

void SdlSpeaker::queue(int frequency, std::chrono::nanoseconds length) {
  Sound& sound = *sound_;
  const std::lock_guard lock(sound.mutex);
  sound.noticeHungCall();
  if (sound.unavailable || sound.gaveUp) {
    return;
  }
  if (sound.openFailedAt && !sound.threadRunning) {
    if (sound.now() - *sound.openFailedAt < retryOpenAfter) {
      return;
    }
    sound.openFailedAt.reset();
  }
  sound.wave.queue(frequency, length);
  if (sound.threadRunning) {
    sound.changed.notify_all();
    return;
  }
  try {
    std::thread(&Sound::run, sound_.get(), sound_).detach();
    sound.threadRunning = true;
  } catch (const std::system_error&) {
    sound.wave.clear();  // no thread to be had: silent this time
  }
}

void SdlSpeaker::silence() {
  Sound& sound = *sound_;
  const std::lock_guard lock(sound.mutex);
  sound.noticeHungCall();
  sound.wave.clear();
}

void SdlSpeaker::closeWhenIdle() {
  Sound& sound = *sound_;
  const std::lock_guard lock(sound.mutex);
  sound.noticeHungCall();
}

bool SdlSpeaker::fellQuiet() {
  Sound& sound = *sound_;
  const std::lock_guard lock(sound.mutex);
  const bool quiet = sound.threadEnded && !sound.threadRunning && !soundThreadLeftBehind;
  sound.threadEnded = false;
  return quiet;
}

void exitProcess(int status) {
  if (soundThreadLeftBehind) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
  }
  std::exit(status);
}
