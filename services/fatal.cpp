#include "services/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
std::function<void()>& emergencyRestore() {
  static std::function<void()> restore;
  return restore;
}
}  // namespace

void setEmergencyRestore(std::function<void()> restore) { emergencyRestore() = std::move(restore); }

void illegalFunctionCall() {
  // Taken out first: giving the screen back clears the emergency restore while it runs.
  const std::function<void()> restore = std::exchange(emergencyRestore(), nullptr);
  if (restore) {
    restore();
  }
  std::fputs("Illegal function call\n", stderr);
  std::fflush(stderr);
  std::_Exit(1);
}
