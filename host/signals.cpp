#include "host/signals.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>

#include "host/standard_error.h"
#include "host/system_calls.h"

namespace {
// What a fault's handler gives back, made ready while nothing can read it.
struct FaultRestore {
  int terminal = -1;
  termios before{};
  std::array<char, 256> undo{};
  std::size_t undoLength = 0;
};
FaultRestore faultRestore;
// Lock-free, so a handler may take them; each is taken once, however many threads fault.
std::atomic<bool> faultRestoreArmed{false};
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<int> keptStandardError{-1};
std::atomic<int> savedStandardError{-1};

// A fault's handler: the terminal back as it was, by tcsetattr and write alone, which are safe
// here; then the signal again, with its default action, which takes the process once the handler
// returns (the signal is held meanwhile): the status and any core dump are the signal's own.
void giveBackTheTerminalAndDie(int number) {
  if (faultRestoreArmed.exchange(false)) {
    tcsetattr(faultRestore.terminal, TCSANOW, &faultRestore.before);
    [[maybe_unused]] const ssize_t written =
        write(faultRestore.terminal, faultRestore.undo.data(), faultRestore.undoLength);
  }
  if (const int kept = keptStandardError.exchange(-1); kept >= 0) {
    dup2(savedStandardError.load(), STDERR_FILENO);
    copyToStandardError(kept);
  }
  signal(number, SIG_DFL);
  raise(number);
}

// Each signal of the list, then the real-time ones, which end the clock.
template <typename Each>
void forEachClockSignal(Each each) {
  for (const ClockSignal& taken : clockSignals) {
    each(taken);
  }
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
    each(ClockSignal{number, SignalMeaning::ends});
  }
}
}  // namespace

void endWithParent() { signalWhenParentEnds(getppid(), SIGTERM); }

void takeOverSignals() {
  sigset_t blocked;
  sigset_t faults;
  sigemptyset(&blocked);
  sigemptyset(&faults);
  forEachClockSignal([&](const ClockSignal& taken) {
    switch (taken.meaning) {
      case SignalMeaning::ignored:
        ::signal(taken.number, SIG_IGN);
        break;
      case SignalMeaning::faults: {
        struct sigaction action {};
        action.sa_handler = giveBackTheTerminalAndDie;
        sigemptyset(&action.sa_mask);
        sigaction(taken.number, &action, nullptr);
        // A parent may have blocked it; a blocked fault kills without the handler.
        sigaddset(&faults, taken.number);
        break;
      }
      case SignalMeaning::stops: {
        struct sigaction current {};
        sigaction(taken.number, nullptr, &current);
        if (current.sa_handler != SIG_IGN) {
          ::signal(taken.number, SIG_DFL);
          sigaddset(&blocked, taken.number);
        }
        break;
      }
      case SignalMeaning::ends:
      case SignalMeaning::resizes:
      case SignalMeaning::resumes:
        ::signal(taken.number, SIG_DFL);
        sigaddset(&blocked, taken.number);
        break;
    }
  });
  pthread_sigmask(SIG_UNBLOCK, &faults, nullptr);
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

void stopAsSignal(int number) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, &only, &mask);
  // Held on this thread until the mask lets it through; then its default action stops every
  // thread, here, before the call that let it through returns.
  raise(number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  // The continue is known by now: its signal would only tell it again.
  sigset_t resume;
  sigemptyset(&resume);
  sigaddset(&resume, SIGCONT);
  const timespec now{};
  while (sigtimedwait(&resume, nullptr, &now) == SIGCONT) {
  }
}

sigset_t signalsMeaning(std::initializer_list<SignalMeaning> meanings) {
  sigset_t signals;
  sigemptyset(&signals);
  forEachClockSignal([&](const ClockSignal& taken) {
    if (std::find(meanings.begin(), meanings.end(), taken.meaning) != meanings.end()) {
      sigaddset(&signals, taken.number);
    }
  });
  return signals;
}

SignalMeaning meaningOf(int number) {
  SignalMeaning meaning = SignalMeaning::ignored;
  forEachClockSignal([&](const ClockSignal& taken) {
    if (taken.number == number) {
      meaning = taken.meaning;
    }
  });
  return meaning;
}

void armFaultRestore(int terminal, const termios& before, std::string_view undo) {
  faultRestoreArmed = false;
  faultRestore.terminal = terminal;
  faultRestore.before = before;
  faultRestore.undoLength = std::min(undo.size(), faultRestore.undo.size());
  std::copy_n(undo.begin(), faultRestore.undoLength, faultRestore.undo.begin());
  faultRestoreArmed = true;
}

void disarmFaultRestore() { faultRestoreArmed = false; }

void armFaultStandardError(int kept, int saved) {
  savedStandardError = saved;
  keptStandardError = kept;
}

void disarmFaultStandardError() { keptStandardError = -1; }
