#include <algorithm>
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
#include "app/config_file.h"
#include "app/help_text.h"
#include "app/option_values.h"
#include "app/saver_machine.h"
#include "display/glyphs.h"
#include "host/signals.h"
#include "host/small_file.h"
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
// What the clock is asked to do: the command line with the config file's options under it.
struct Configured {
  CommandLine command;
  bool fileRefused = false;  // the usage error is the config file's
  // Each zone the file named (for --zone or a world clock), with "PATH:LINE: " for its message.
  std::vector<std::pair<std::string, std::string>> zoneLines;
};

// The file --config names, or the first of the usual places that holds one, or none with
// --no-config. Where the file cannot be used, the usage error says why, and on which line.
Configured withTheConfigFile(const std::vector<std::string>& arguments) {
  Configured configured;
  configured.command = parseCommandLine(arguments);
  const ClockOptions& given = configured.command.options;
  if (configured.command.action != CommandAction::run || given.noConfig) {
    return configured;
  }
  const auto refuse = [&configured](std::string error) {
    configured.command.action = CommandAction::usageError;
    configured.command.error = std::move(error);
    configured.fileRefused = true;
    return configured;
  };
  const std::vector<std::string> places =
      given.configPath.empty()
          ? configFilePlaces(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"),
                             std::getenv("XDG_CONFIG_DIRS"))
          : std::vector<std::string>{given.configPath};
  for (const std::string& place : places) {
    std::string text;
    std::string error;
    switch (readSmallFile(place, largestConfigFile, text, error)) {
      case SmallFileRead::missing:
        if (!given.configPath.empty()) {
          return refuse(pathForMessage(place) + ": no such config file");
        }
        continue;  // a usual place with nothing there: the next one
      case SmallFileRead::refused:
        return refuse(pathForMessage(place) + ": " + error);
      case SmallFileRead::read:
        break;
    }
    const ConfigLines lines = readConfigLines(text, place);
    if (!lines.error.empty()) {
      return refuse(lines.error);
    }
    CommandLine command = withConfigFile(arguments, lines.arguments, place);
    if (command.action == CommandAction::usageError) {
      return refuse(command.error);
    }
    // A zone the file names is looked for in the database later: its line is said then. A world
    // clock's value is the zone, then its label after a '='.
    const std::vector<std::string>& commandGives = configured.command.namesGiven;
    for (const ConfigArgument& line : lines.arguments) {
      const std::string name = optionNameOf(line.name);
      if ((name == "zone" || name == "world") &&
          std::find(commandGives.begin(), commandGives.end(), name) == commandGives.end()) {
        const std::string value = line.argument.substr(line.argument.find('=') + 1);
        configured.zoneLines.emplace_back(
            value.substr(0, value.find('=')),
            pathForMessage(place) + ":" + std::to_string(line.line) + ": ");
      }
    }
    configured.command = std::move(command);
    return configured;
  }
  return configured;
}
// The zones are settled before anything reads the time; a name is looked for only once it is one
// of the database's form. Every zone given must be known, though only the last holds; the world
// clock's are read when first shown. False, said on standard error, for the first that is not.
bool zonesKnown(const Configured& configured) {
  const ClockOptions& options = configured.command.options;
  std::vector<std::string> zones = options.zonesGiven;
  for (const WorldClock& world : options.worldClocks) {
    zones.push_back(world.zone);
  }
  for (const std::string& zone : zones) {
    if (!zoneNameWellFormed(zone) || !zoneInDatabase(zone)) {
      const std::string message =
          unknownZoneMessage(zone, "the names are those under " + zoneDatabaseFolder());
      std::string where;
      for (const auto& [named, line] : configured.zoneLines) {
        if (named == zone) {
          where = line;
        }
      }
      std::fprintf(stderr, "blockclock: %s%s\n", where.c_str(), message.c_str());
      return false;
    }
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  const Configured configured = withTheConfigFile(std::vector<std::string>(argv + 1, argv + argc));
  const CommandLine& command = configured.command;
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
      // A config file has no usage line to follow: its error names the file and the line.
      if (configured.fileRefused) {
        std::fprintf(stderr, "blockclock: %s\n", command.error.c_str());
      } else {
        std::fprintf(stderr, "blockclock: %s\n%.*s\n", command.error.c_str(),
                     static_cast<int>(usageLine.size()), usageLine.data());
      }
      return 2;
    case CommandAction::run:
      break;
  }

  if (!zonesKnown(configured)) {
    return 2;
  }
  if (!command.options.zone.empty()) {
    useZone(command.options.zone);
  }
  // The date's words; the terminal takes the rest of the locale when it starts.
  std::setlocale(LC_TIME, "");

  // A font that cannot be used is said before anything opens, wherever it stands; the last holds.
  WindowOptions window;
  window.fullscreen = command.options.fullscreen && !command.options.root;
  window.screensaver = command.options.root;
  window.isScreenSaver = command.options.saver;
  std::string error;
  for (const std::string& fontPath : command.options.fontsGiven) {
    const std::optional<CellGlyphs> glyphs = loadCellGlyphs(fontPath, error);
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
