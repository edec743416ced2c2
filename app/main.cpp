#include <signal.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/clock_flow.h"
#include "build_config.h"
#include "platform/speaker_clock.h"
#include "platform/terminal_machine.h"
#include "platform/text_console.h"

namespace {
constexpr const char* usage = "usage: blockclock [--mute] [--help] [--version]";

void printHelp() {
  std::printf(
      "%s\n\n"
      "A full-screen digital clock: the time in big block digits, a seconds bar and a chime at\n"
      "the top of every hour. Press Esc, then Y, to leave it.\n\n"
      "  --mute      no sound (the chime and the tones stay silent)\n"
      "  --help      show this help and exit\n"
      "  --version   show the version and exit\n\n"
      "It needs a terminal of at least 80 columns and 30 rows.\n",
      usage);
}

// Signals are taken through the terminal's wait, so they are blocked in every thread from the
// start; one the parent ignored (a hangup from nohup, say) is taken back first.
void takeOverSignals() {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int taken : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGCONT}) {
    ::signal(taken, SIG_DFL);
    sigaddset(&blocked, taken);
  }
  ::signal(SIGPIPE, SIG_IGN);
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}
}  // namespace

int main(int argc, char** argv) {
  bool muted = false;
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
    std::fprintf(stderr, "blockclock: unknown argument '%s'\n%s\n", argv[i], usage);
    return 2;
  }

  takeOverSignals();
  TextConsole console;
  std::string error;
  auto machine = TerminalMachine::open(console, muted, error);
  if (!machine) {
    std::fprintf(stderr, "blockclock: %s\n", error.c_str());
    return 1;
  }
  SpeakerClock clock(*machine, console);
  runClock(console, clock);
}
