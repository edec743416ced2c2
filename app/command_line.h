#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the command line asks the clock to be.
struct ClockOptions {
  bool muted = false;       // --mute
  bool window = false;      // --window: a desktop window, even from a terminal
  bool terminal = false;    // --terminal: the terminal, even where a display is there
  bool fullscreen = false;  // --fullscreen: the window fills the screen from the start
  std::string fontPath;     // --font FILE: the window's console font; empty for the built-in one
  // --saver: silent, and the first key ends the clock at once (a terminal's lock command).
  bool saver = false;
  // --root, or -root as X screensaver daemons write it: silent, in the window the daemon names
  // (XSCREENSAVER_WINDOW) or the root window.
  bool root = false;
};

enum class CommandAction { run, help, version, usageError };

struct CommandLine {
  CommandAction action = CommandAction::run;
  ClockOptions options;  // for run
  std::string error;     // for usageError: one line, without the program's name
};

// The one-line synopsis printed with the help and after a usage error.
inline constexpr std::string_view usageLine =
    "usage: blockclock [--mute] [--window | --terminal] [--fullscreen] [--font FILE]\n"
    "                  [--saver | --root] [-h] [-V]";

// Reads the arguments that follow the program's name, as getopt_long does: long options may be
// shortened while they stay unambiguous, "--" ends the options, and the first of --help and
// --version decides at once. The clock takes no operands. It sets only getopt_long's own
// globals, afresh each time: the same arguments always give the same outcome.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text of --help and --version, each ending in a line end.
std::string helpText();
std::string versionText();
