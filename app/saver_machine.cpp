#include "app/saver_machine.h"

#include <cstdlib>

void SaverMachine::waitUntil(Instant deadline) {
  backEnd_->waitUntil(deadline);
  // The wait ends as soon as a key comes; it is the clock's end, before any pass could read it.
  if (console_.keyWaiting()) {
    exitProgram(0);
  }
}

void SaverMachine::exitProgram(int status) {
  backEnd_->exitProgram(status);
  std::abort();  // exitProgram does not return
}
