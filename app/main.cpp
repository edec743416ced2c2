#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/clock_flow.h"
#include "build_config.h"
#include "host/signals.h"
#include "services/speaker_clock.h"
#include "services/text_console.h"
#include "terminal/terminal_machine.h"
#include "window/window_machine.h"

namespace {
constexpr const char* usage = "usage: blockclock [--mute] [--window] [--help] [--version]";

void printHelp() {
  std::printf(
      "%s\n\n"
      "A full-screen digital clock: the time in big block digits, a seconds bar and a chime at\n"
      "the top of every hour. Press Esc, then Y, to leave it.\n\n"
      "  --mute      no sound (the chime and the tones stay silent)\n"
      "  --window    show the clock in a desktop window instead of the terminal\n"
      "  --help      show this help and exit\n"
      "  --version   show the version and exit\n\n"
      "In a terminal it needs at least 80 columns and 30 rows. Started without a terminal (from\n"
      "a desktop menu, say) it opens a window when a display is there; closing the window ends\n"
      "it too.\n",
      usage);
}

bool displayPresent() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      return true;
    }
  }
  return false;
}

// The window when asked for; else the terminal when there is one; else a window when a display
// is there; else the terminal back end, which says what is missing.
std::unique_ptr<Machine> openMachine(TextConsole& console, bool muted, bool windowWanted,
                                     std::string& error) {
  std::string noTerminal;
  if (windowWanted || (!terminalUsable(noTerminal) && displayPresent())) {
    std::string warning;
    std::unique_ptr<Machine> machine = WindowMachine::open(console, muted, error, warning);
    if (machine && !warning.empty()) {
      std::fprintf(stderr, "blockclock: %s\n", warning.c_str());
    }
    return machine;
  }
  return TerminalMachine::open(console, muted, error);
}
}  // namespace

int main(int argc, char** argv) {
  bool muted = false;
  bool windowWanted = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      printHelp();
      return 0;
    }
    if (argument == "--version") {
      std::printf("blockclock %.*s\n", static_cast<int>(blockclockVersion.size()),
                  blockclockVersion.data());
      return 0;
    }
    if (argument == "--mute") {
      muted = true;
      continue;
    }
    if (argument == "--window") {
      windowWanted = true;
      continue;
    }
    std::fprintf(stderr, "blockclock: unknown argument '%s'\n%s\n", argv[i], usage);
    return 2;
  }

  takeOverSignals();
  TextConsole console;
  std::string error;
  std::unique_ptr<Machine> machine = openMachine(console, muted, windowWanted, error);
  if (!machine) {
    std::fprintf(stderr, "blockclock: %s\n", error.c_str());
    return 1;
  }
  SpeakerClock clock(*machine, console);
  runClock(console, clock);
}
