#include "terminal/terminal_machine.h"

// The terminal back end's wait: the keys read from the terminal and decoded, and the signals
// read from their descriptor, until the deadline or until something came.

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>
#include <vector>

#include "host/signals.h"
#include "host/system_calls.h"
#include "services/pc_keyboard.h"

namespace {
using std::chrono::nanoseconds;

// Terminals send an escape sequence in one write, so a lone Esc is known after a short quiet.
constexpr nanoseconds escapeQuiet = std::chrono::milliseconds(10);

// Ctrl+L, by which terminal programs are asked to paint the whole screen again over whatever
// another program wrote on it. The clock itself has no use for the key.
constexpr std::string_view repaintKey = "\f";
}  // namespace

bool TerminalMachine::readInput() {
  char bytes[256];
  const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
  if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) {
    exitProgram(1);  // the terminal is gone
  }
  if (count < 0) {
    return false;
  }
  std::vector<std::string> keys;
  decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)), keys);
  if (everyByteIsAKey_ && keys.empty()) {
    // Ctrl+Space's NUL, Alt+[, a sequence of a key the PC lacks, or the Esc that may begin one:
    // the first byte stands for it, without waiting to see what follows.
    keys.emplace_back(1, bytes[0]);
  }
  if (decoder_.pending()) {
    escapeDeadline_ = now() + escapeQuiet;
  }
  for (std::string& key : keys) {
    if (key == repaintKey && !everyByteIsAKey_) {
      repaintAll();  // painted whole by the next present, as after a resize
    } else {
      console_.pushKey(std::move(key));
    }
  }
  return !keys.empty();
}

void TerminalMachine::handleSignal() {
  for (int taken = signals_->take(); taken != 0; taken = signals_->take()) {
    switch (meaningOf(taken)) {
      case SignalMeaning::ends:
        TerminalMachine::exitProgram(128 + taken);
      case SignalMeaning::resizes:
        // Without the terminal the size is read again when the clock takes it back.
        if (held_) {
          handleResize();
        }
        break;
      case SignalMeaning::stops:
        stopFor(taken);
        break;
      case SignalMeaning::resumes:
        // A continue that no stop of the clock's own came before, after a SIGSTOP (which
        // cannot be caught) say: whoever had the terminal meanwhile may have changed it. It is
        // given back, and taken again whole before the next present. The settings it goes back
        // to stay those it found: whether the terminal still holds the clock's own or a stty of
        // the user's cannot be told.
        if (held_) {
          giveBackTerminal(false);
        }
        break;
      case SignalMeaning::ignored:
      case SignalMeaning::faults:  // taken by their handler, never by the descriptor
        break;
    }
  }
}

void TerminalMachine::waitUntil(Instant deadline) {
  if (!held_) {
    takeTerminalBack();
  }
  // Without the terminal the clock neither draws nor reads keys; it tries again at each wait.
  if (held_) {
    present();
  }
  speaker_->closeWhenIdle();
  // Once a tone's libraries have all gone, what they said is bounded (it grows by a failed open
  // of the sound device at every chime otherwise).
  if (speaker_->fellQuiet() && stderrCapture_) {
    stderrCapture_->bound();
  }
  for (;;) {
    const Instant current = now();
    if (held_ && decoder_.pending() && current >= escapeDeadline_) {
      // The quiet is quiet on the line, not time since the last read: bytes that wait unread
      // (the key buffer was full, or the passes took long) are the rest of the sequence.
      pollfd input{STDIN_FILENO, POLLIN, 0};
      if (poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0) {
        if (readInput()) {
          return;
        }
        continue;
      }
      std::vector<std::string> keys;
      decoder_.timeOut(keys);
      for (std::string& key : keys) {
        console_.pushKey(std::move(key));
      }
      if (!keys.empty()) {
        return;
      }
    }
    if (current >= deadline) {
      return;
    }
    Instant wakeAt = deadline;
    if (held_ && decoder_.pending() && escapeDeadline_ < wakeAt) {
      wakeAt = escapeDeadline_;
    }
    timespec timeout{};
    timespec* timeoutPointer = nullptr;
    if (wakeAt != Instant::max()) {
      const nanoseconds left = wakeAt - current;
      timeout.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
      timeout.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
      timeoutPointer = &timeout;
    }
    const bool room = held_ && console_.keysWaiting() < keyBufferSize;
    pollfd watched[2] = {{STDIN_FILENO, static_cast<short>(room ? POLLIN : 0), 0},
                         {signals_->descriptor(), POLLIN, 0}};
    const int ready = pollFor(watched, 2, timeoutPointer);
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      exitProgram(1);
    }
    if ((watched[1].revents & POLLIN) != 0) {
      handleSignal();
      return;  // a resize, a stop or a continue: show the face again at once
    }
    if ((watched[0].revents & POLLIN) != 0) {
      if (readInput()) {
        return;
      }
    } else if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      exitProgram(1);
    }
  }
}
