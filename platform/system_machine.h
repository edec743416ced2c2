#pragma once

#include <memory>

#include "platform/machine.h"
#include "platform/sdl_speaker.h"

// What the terminal and the window share: the system's clocks and the SDL speaker.
class SystemMachine : public Machine {
 public:
  Instant now() override;
  Duration sinceLocalMidnight() override;
  void queueSound(int frequency, Duration length) override;
  void silence() override;

 protected:
  std::unique_ptr<SdlSpeaker> speaker_;
};
