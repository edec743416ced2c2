#pragma once

#include <memory>

#include "platform/machine.h"
#include "platform/sdl_speaker.h"

// What the terminal and the window share: the system's clocks, the SDL speaker, and giving the
// screen back when the program must end at once.
class SystemMachine : public Machine {
 public:
  Instant now() override;
  Duration sinceLocalMidnight() override;
  void queueSound(int frequency, Duration length) override;
  void silence() override;

 protected:
  // Gives back the terminal or closes the window; safe to call more than once.
  virtual void restore() = 0;
  // From now on an illegal function call gives the screen back through restore() first.
  void holdScreen();
  void releaseScreen();

  std::unique_ptr<SdlSpeaker> speaker_;

 private:
  static void emergencyRestore();
};
