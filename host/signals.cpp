#include "host/signals.h"

#include <algorithm>

void takeOverSignals() {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const ClockSignal& taken : clockSignals) {
    if (taken.meaning == SignalMeaning::ignored) {
      ::signal(taken.number, SIG_IGN);
      continue;
    }
    ::signal(taken.number, SIG_DFL);
    sigaddset(&blocked, taken.number);
  }
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

sigset_t signalsMeaning(std::initializer_list<SignalMeaning> meanings) {
  sigset_t signals;
  sigemptyset(&signals);
  for (const ClockSignal& taken : clockSignals) {
    if (std::find(meanings.begin(), meanings.end(), taken.meaning) != meanings.end()) {
      sigaddset(&signals, taken.number);
    }
  }
  return signals;
}

SignalMeaning meaningOf(int number) {
  for (const ClockSignal& taken : clockSignals) {
    if (taken.number == number) {
      return taken.meaning;
    }
  }
  return SignalMeaning::ignored;
}
