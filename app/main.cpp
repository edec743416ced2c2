#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/clock_flow.h"
#include "app/command_line.h"
#include "app/help_text.h"
#include "app/option_values.h"
#include "app/saver_machine.h"
#include "display/glyphs.h"
#include "host/signals.h"
#include "host/time_zone.h"
#include "picture/cell_glyphs.h"
#include "picture/clock_icon.h"
#include "services/speaker_clock.h"
#include "services/text_console.h"
#include "terminal/terminal_machine.h"
#include "window/window_machine.h"

namespace {
// Writes the whole text to standard output; false, with errno set, when it could not all be
// written (a full disk, a closed pipe, standard output closed).
bool writeOut(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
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

// The screensaver daemon's window for --root; the window when asked for; else the terminal when
// there is one or it was asked for; else a window when a display is there; else the terminal
// back end, which says what is missing.
std::unique_ptr<Machine> openMachine(TextConsole& console, const ClockOptions& options,
                                     WindowOptions& window, std::string& error) {
  if (options.root) {
    return WindowMachine::open(console, window, error);
  }
  std::string noTerminal;
  if (options.window || (!options.terminal && !terminalUsable(noTerminal) && displayPresent())) {
    // The icon is the clock's own big 12; drawn only for a window, so a terminal's start-up is
    // not spent on it.
    window.icon = renderIcon(findHourGlyph(12)->rows, 11, 128);
    return WindowMachine::open(console, window, error);
  }
  std::unique_ptr<TerminalMachine> terminal = TerminalMachine::open(console, error);
  if (terminal && options.saver) {
    terminal->takeEveryByteAsAKey();  // any key ends a screen saver, Ctrl+L and NUL too
  }
  return terminal;
}
}  // namespace

int main(int argc, char** argv) {
  const CommandLine command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.action) {
    case CommandAction::help:
    case CommandAction::version:
      if (!writeOut(command.action == CommandAction::help ? helpText() : versionText())) {
        std::fprintf(stderr, "blockclock: cannot write to standard output: %s\n",
                     std::strerror(errno));
        return 1;
      }
      return 0;
    case CommandAction::usageError:
      std::fprintf(stderr, "blockclock: %s\n%.*s\n", command.error.c_str(),
                   static_cast<int>(usageLine.size()), usageLine.data());
      return 2;
    case CommandAction::run:
      break;
  }

  // The zone is settled before anything reads the time; the name is looked for only once it is
  // one of the database's form, and once only.
  const std::string& zone = command.options.zone;
  if (!zone.empty()) {
    if (!zoneNameWellFormed(zone) || !zoneInDatabase(zone)) {
      const std::string message =
          unknownZoneMessage(zone, "the names are those under " + zoneDatabaseFolder());
      std::fprintf(stderr, "blockclock: %s\n", message.c_str());
      return 2;
    }
    useZone(zone);
  }
  // The date's words; the terminal takes the rest of the locale when it starts.
  std::setlocale(LC_TIME, "");

  // A font that cannot be used is said before anything opens.
  WindowOptions window;
  window.fullscreen = command.options.fullscreen && !command.options.root;
  window.screensaver = command.options.root;
  window.isScreenSaver = command.options.saver;
  std::string error;
  if (!command.options.fontPath.empty()) {
    const std::optional<CellGlyphs> glyphs = loadCellGlyphs(command.options.fontPath, error);
    if (!glyphs) {
      std::fprintf(stderr, "blockclock: %s\n", error.c_str());
      return 1;
    }
    window.glyphs = *glyphs;
  }

  takeOverSignals();
  if (command.options.root) {
    endWithParent();
  }
  TextConsole console;
  std::unique_ptr<Machine> machine = openMachine(console, command.options, window, error);
  if (!machine) {
    std::fprintf(stderr, "blockclock: %s\n", error.c_str());
    return 1;
  }
  if (command.options.saver) {
    machine = std::make_unique<SaverMachine>(std::move(machine), console);
  }
  // A screen saver makes no sound of its own: no chime, and no question to answer with tones.
  const bool muted = command.options.muted || command.options.saver || command.options.root;
  SpeakerClock clock(*machine, console, muted);
  runClock(console, clock, faceOptionsFor(command.options));
}
