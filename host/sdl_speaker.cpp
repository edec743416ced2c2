#include "host/sdl_speaker.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>

#include "host/standard_error.h"

namespace {
constexpr int sampleRate = 48000;
// About 10 ms a buffer: short enough that a tone starts promptly after it is queued.
constexpr Uint16 bufferSamples = 512;
// The device stays open this long after the last sound, so a tune's notes and the next
// tone do not each pay for opening it.
constexpr auto closeAfterIdle = std::chrono::seconds(2);
// A device that would not open is not asked again sooner than this.
constexpr auto retryOpenAfter = std::chrono::seconds(5);

// SDL's messages would land in the middle of the clock's screen.
void dropLogMessage(void*, int, SDL_LogPriority, const char*) {}

void fillAudio(void* userdata, Uint8* stream, int length) {
  static_cast<SquareWave*>(userdata)->render(reinterpret_cast<std::int16_t*>(stream),
                                             static_cast<std::size_t>(length) / 2);
}
}  // namespace

SdlSpeaker::SdlSpeaker(bool muted) : wave_(sampleRate) {
  if (muted) {
    return;
  }
  SDL_LogSetOutputFunction(dropLogMessage, nullptr);
  const QuietStandardError quiet;
  available_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

SdlSpeaker::~SdlSpeaker() {
  closeDevice();
  if (available_) {
    const QuietStandardError quiet;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool SdlSpeaker::openDevice() {
  if (deviceId_ != 0) {
    return true;
  }
  const auto now = std::chrono::steady_clock::now();
  if (openFailed_ && now - openFailedAt_ < retryOpenAfter) {
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = sampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = bufferSamples;
  wanted.callback = fillAudio;
  wanted.userdata = &wave_;
  SDL_AudioSpec obtained{};
  const QuietStandardError quiet;
  // No changes allowed: SDL converts to whatever the hardware wants, so the wave's own format
  // always holds.
  deviceId_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  openFailed_ = deviceId_ == 0;
  openFailedAt_ = now;
  if (deviceId_ != 0) {
    SDL_PauseAudioDevice(deviceId_, 0);
  }
  return deviceId_ != 0;
}

void SdlSpeaker::closeDevice() {
  if (deviceId_ != 0) {
    const QuietStandardError quiet;
    SDL_CloseAudioDevice(deviceId_);
    deviceId_ = 0;
  }
}

void SdlSpeaker::queue(int frequency, std::chrono::nanoseconds length) {
  if (!available_) {
    return;
  }
  // Queued before the device starts, so its first buffer already holds the tone.
  wave_.queue(frequency, length);
  if (!openDevice()) {
    wave_.clear();  // nothing would ever play it
    return;
  }
  idleSince_.reset();
}

void SdlSpeaker::silence() { wave_.clear(); }

void SdlSpeaker::closeWhenIdle() {
  if (deviceId_ == 0) {
    return;
  }
  if (!wave_.idle()) {
    idleSince_.reset();
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (!idleSince_) {
    idleSince_ = now;
  } else if (now - *idleSince_ >= closeAfterIdle) {
    closeDevice();
    idleSince_.reset();
  }
}
