#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "host/sdl_speaker.h"
#include "services/machine.h"
#include "services/text_console.h"

// What the terminal and the window share: the system's clocks, the SDL speaker, and giving the
// screen back when the program must end at once.
class SystemMachine : public Machine {
 public:
  Instant now() override;
  Duration sinceLocalMidnight() override;
  void queueSound(int frequency, Duration length) override;
  void silence() override;

 protected:
  // Keys that may wait at once, as in the PC's keyboard buffer. What a back end does with more
  // is its own: a terminal leaves them unread in the terminal, a window drops them.
  static constexpr std::size_t keyBufferSize = 16;

  // Gives back the terminal or closes the window; safe to call more than once.
  virtual void restore() = 0;
  // From now on an illegal function call gives the screen back through restore() first.
  void holdScreen();
  void releaseScreen();

  // Draws each cell that differs from what was last presented, every cell after forgetShown();
  // only the cells that changed reach the screen. True when any did.
  template <typename DrawCell>
  bool drawChangedCells(const TextConsole& console, DrawCell drawCell);
  void forgetShown() { shownValid_ = false; }

  std::unique_ptr<SdlSpeaker> speaker_;

 private:
  std::array<std::array<Cell, consoleColumns>, consoleRows> shown_{};
  bool shownValid_ = false;

  static void emergencyRestore();
};

template <typename DrawCell>
bool SystemMachine::drawChangedCells(const TextConsole& console, DrawCell drawCell) {
  bool changed = false;
  for (int row = 1; row <= consoleRows; ++row) {
    for (int column = 1; column <= consoleColumns; ++column) {
      const Cell& cell = console.cellAt(row, column);
      Cell& shown = shown_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
      if (shownValid_ && shown == cell) {
        continue;
      }
      shown = cell;
      drawCell(row, column, cell);
      changed = true;
    }
  }
  shownValid_ = true;
  return changed;
}
