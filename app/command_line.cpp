#include "app/command_line.h"

#include <getopt.h>

#include <array>
#include <cstring>
#include <optional>

#include "build_config.h"
#include "services/quoted.h"

namespace {
enum OptionCode : int {
  muteCode = 256,  // past every character, so no long option is taken for a short one
  windowCode,
  terminalCode,
  fullscreenCode,
  fontCode,
  saverCode,
  rootCode,
};

constexpr std::array<option, 10> longOptions = {{
    {"mute", no_argument, nullptr, muteCode},
    {"window", no_argument, nullptr, windowCode},
    {"terminal", no_argument, nullptr, terminalCode},
    {"fullscreen", no_argument, nullptr, fullscreenCode},
    {"font", required_argument, nullptr, fontCode},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"saver", no_argument, nullptr, saverCode},
    {"root", no_argument, nullptr, rootCode},
    {nullptr, 0, nullptr, 0},
}};

// '+': the first operand ends the options, so none is taken for one by reordering; ':': a missing
// value is told apart from an unknown option.
constexpr const char* shortOptions = "+:hV";

CommandLine usageError(std::string error) {
  CommandLine refused;
  refused.action = CommandAction::usageError;
  refused.error = std::move(error);
  return refused;
}

std::string longName(int code) {
  for (const option& known : longOptions) {
    if (known.name != nullptr && known.val == code) {
      return std::string("--") + known.name;
    }
  }
  return {};
}

// Why getopt_long refused a long option that is not a known one: no name starts that way, or
// more than one does.
std::string unknownLongOption(const std::string& argument) {
  const std::string name = argument.substr(2, argument.find('=') - 2);
  std::string candidates;
  int matches = 0;
  for (const option& known : longOptions) {
    if (known.name != nullptr && std::strncmp(known.name, name.c_str(), name.size()) == 0) {
      candidates += (matches == 0 ? "" : " or ") + std::string("--") + known.name;
      ++matches;
    }
  }
  if (matches > 1) {
    return "ambiguous option " + quotedForMessage(argument) + " (" + candidates + ")";
  }
  return "unknown option " + quotedForMessage(argument);
}

// X screensaver daemons start a hack with "-root", one dash as X's own programs take options.
// getopt_long reads it as the short options r, o, o and t, and refuses the r while its place in
// the arguments still points at "-root": there, and only where it stands as an option (not as
// the value of one), it is taken for --root.
std::optional<CommandLine> withRootWrittenLong(const std::vector<std::string>& arguments,
                                               const std::vector<std::string>& copies) {
  const auto at = static_cast<std::size_t>(optind);
  if (optopt != 'r' || at >= copies.size() || copies[at] != "-root") {
    return std::nullopt;
  }
  std::vector<std::string> rewritten = arguments;
  rewritten[at - 1] = "--root";
  return parseCommandLine(rewritten);
}
}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  // getopt_long reorders and keeps its place in globals: it gets a copy of its own, and starts
  // afresh (optind 0) every time.
  std::vector<std::string> copies = arguments;
  copies.insert(copies.begin(), "blockclock");
  std::vector<char*> argv;
  for (std::string& argument : copies) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  const int argc = static_cast<int>(copies.size());
  optind = 0;
  opterr = 0;

  CommandLine parsed;
  ClockOptions& options = parsed.options;
  for (;;) {
    const int code = getopt_long(argc, argv.data(), shortOptions, longOptions.data(), nullptr);
    if (code == -1) {
      break;
    }
    switch (code) {
      case 'h':
        parsed.action = CommandAction::help;
        return parsed;
      case 'V':
        parsed.action = CommandAction::version;
        return parsed;
      case muteCode:
        options.muted = true;
        break;
      case windowCode:
        options.window = true;
        break;
      case terminalCode:
        options.terminal = true;
        break;
      case fullscreenCode:
        options.fullscreen = true;
        break;
      case fontCode:
        if (*optarg == '\0') {
          return usageError("--font needs a file name");
        }
        options.fontPath = optarg;
        break;
      case saverCode:
        options.saver = true;
        break;
      case rootCode:
        options.root = true;
        break;
      case ':':
        return usageError(longName(optopt) + " needs a file name");
      default: {  // '?'
        if (std::optional<CommandLine> root = withRootWrittenLong(arguments, copies)) {
          return *root;
        }
        // The argument getopt_long had just read when it refused it.
        const std::string& refused = copies[static_cast<std::size_t>(optind - 1)];
        if (optopt == 0) {
          return usageError(unknownLongOption(refused));
        }
        if (optopt >= muteCode || optopt == 'h' || optopt == 'V') {
          // Only a long option written with "=" gets here with a known code.
          return usageError(longName(optopt) + " takes no value, but was given " +
                            quotedForMessage(refused));
        }
        return usageError("unknown option " +
                          quotedForMessage(std::string("-") + static_cast<char>(optopt)));
      }
    }
  }
  if (optind < argc) {
    return usageError("unexpected argument " +
                      quotedForMessage(copies[static_cast<std::size_t>(optind)]));
  }
  if (options.window && options.terminal) {
    return usageError("--window and --terminal cannot be used together");
  }
  for (const auto& [given, name] :
       {std::pair{options.terminal, "--terminal"}, std::pair{options.saver, "--saver"}}) {
    if (options.root && given) {
      return usageError(std::string("--root and ") + name + " cannot be used together");
    }
  }
  return parsed;
}

std::string helpText() {
  return std::string(usageLine) +
         "\n"
         "\n"
         "A full-screen digital clock: the time in big block digits, a seconds bar that grows\n"
         "by a block a second, and a chime at the top of every hour.\n"
         "\n"
         "Options:\n"
         "  --mute         no sound: the chime and the tones stay silent\n"
         "  --window       show the clock in a desktop window instead of the terminal\n"
         "  --terminal     show the clock in the terminal even when a display is there\n"
         "  --fullscreen   start the window filling the screen\n"
         "  --font FILE    draw the window's text with this 8x16 console font (PSF, may be\n"
         "                 gzipped)\n"
         "  --saver        a screen saver: silent, and any key ends the clock at once (for\n"
         "                 tmux's lock-command, say)\n"
         "  --root, -root  an X screensaver: silent, drawn into the window the daemon names\n"
         "                 (XSCREENSAVER_WINDOW), else the root window, moving a little\n"
         "                 each minute\n"
         "  -h, --help     show this help and exit\n"
         "  -V, --version  show the version and the licence and exit\n"
         "Long options may be shortened while they stay unambiguous; -- ends the options.\n"
         "\n"
         "Keys:\n"
         "  Esc            asks \"Are you sure?\": then Y leaves the clock, N goes back to it\n"
         "  Ctrl+L         repaints the terminal\n"
         "  F11, Alt+Enter in the window, fill the screen or give the window back\n"
         "In the window, closing it acts as Esc; closing it again answers Yes.\n"
         "\n"
         "Environment:\n"
         "  TZ               another time zone, as in TZ=America/New_York blockclock\n"
         "  TERM             the terminal's type; the clock needs one that is not dumb\n"
         "  NO_COLOR         when set and not empty, the terminal shows the face without colour\n"
         "  DISPLAY, WAYLAND_DISPLAY\n"
         "                   the display a window opens on\n"
         "  SDL_AUDIODRIVER  the sound system to play through (pipewire, pulseaudio, alsa, ...)\n"
         "  XSCREENSAVER_WINDOW\n"
         "                   with --root, the window to draw into (decimal, or hexadecimal\n"
         "                   after 0x)\n"
         "\n"
         "Exit status:\n"
         "  0      after Y, or after a key with --saver\n"
         "  1      an error, or the terminal was lost\n"
         "  2      a usage error\n"
         "  128+n  after signal n (143 after SIGTERM)\n"
         "\n"
         "In a terminal the clock needs 80x30 for the full face and works from 80x22.\n"
         "Started without a terminal (from a desktop menu, say) it opens a window when a\n"
         "display is there.\n";
}

std::string versionText() {
  return "blockclock " + std::string(blockclockVersion) +
         "\n"
         "MIT License: free to use, copy, change and share; no warranty.\n"
         "Copyright (c) 2026 Blockclock Team\n";
}
