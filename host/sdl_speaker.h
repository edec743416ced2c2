#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "host/sdl_library.h"

// Plays the sound queue through SDL2 audio, on a thread of its own that lives only while there is
// something to sound: it loads SDL, starts SDL's audio, opens the device, feeds it and, once all
// has been quiet for a while, closes the device and stops SDL's audio again, so an idle clock has
// no audio thread and no audio wake-ups. The caller's thread never waits on the device: a device
// that does not answer within a second is given up on, and the speaker stays silent until the
// program ends. Silent or not, the timing, which the caller keeps, is the same.
class SdlSpeaker {
 public:
  using Clock = std::chrono::steady_clock;

  // `now` measures the quiet before the device closes and how long a device call has taken;
  // `library` is where SDL2 is loaded from.
  explicit SdlSpeaker(bool muted, std::function<Clock::time_point()> now = &Clock::now,
                      std::string library = sdlLibraryName);
  // Waits a moment for the sound thread to close the device, never for one that is stuck.
  ~SdlSpeaker();
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  void queue(int frequency, std::chrono::nanoseconds length);
  void silence();
  // Notices a device call that has taken too long; the caller runs it when idle. (The device
  // itself closes on the sound thread.)
  void closeWhenIdle();
  // Whether the sound has fallen quiet since this was last asked: a sound thread has ended, and
  // none runs or has been left behind, so nothing of the sound writes to standard error until
  // the next tone. No system call: fit for every second.
  bool fellQuiet();

 private:
  struct Sound;  // what the caller's thread and the sound thread share
  std::shared_ptr<Sound> sound_;
};

// Ends the process with `status` after the terminal or window has been given back. Once a sound
// device has been given up on, its thread may hold a half-written stream that the C library's
// own flush at exit would wait on; then only standard output and error are flushed.
[[noreturn]] void exitProcess(int status);
