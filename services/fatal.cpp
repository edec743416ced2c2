#include "services/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace {
void (*emergencyRestore)() = nullptr;
}  // namespace

void setEmergencyRestore(void (*restore)()) { emergencyRestore = restore; }

void illegalFunctionCall() {
  if (emergencyRestore != nullptr) {
    emergencyRestore();
  }
  std::fputs("Illegal function call\n", stderr);
  std::fflush(stderr);
  std::_Exit(1);
}
