#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/face_options.h"

// What the command line asks the clock to be.
struct ClockOptions {
  bool muted = false;       // --mute: the chime and the tones stay silent, not an alarm or timer
  bool window = false;      // --window: a desktop window, even from a terminal
  bool terminal = false;    // --terminal: the terminal, even where a display is there
  bool fullscreen = false;  // --fullscreen: the window fills the screen from the start
  std::string fontPath;     // --font FILE: the window's console font; empty for the built-in one
  // --saver: silent, and the first key ends the clock at once (a terminal's lock command).
  bool saver = false;
  // --root, or -root as X screensaver daemons write it: silent, in the window the daemon names
  // (XSCREENSAVER_WINDOW) or the root window.
  bool root = false;
  bool twentyFourHour = false;     // --24-hour: hours 00 to 23, without the day-half word
  bool date = false;               // --date: the date on the Time line's row
  std::string zone;                // --zone AREA/CITY: that zone's time; empty for TZ's
  int digitColour = 11;            // --colour NAME: the big digits' colour
  std::optional<AlarmTime> alarm;  // --alarm HH:MM
  // --timer DURATION: the big digits count down from it, 1 s to 99:59:59.
  std::optional<std::chrono::seconds> timer;
  bool stopwatch = false;  // --stopwatch: the big digits count up from 00:00:00
  // --quiet-hours HH:MM-HH:MM: no chime from the first time up to the second.
  std::optional<QuietHours> quietHours;
  std::string configPath;  // --config FILE: that config file instead of the usual ones
  bool noConfig = false;   // --no-config: no config file at all
  // --world ZONE[=LABEL], at most mostWorldClocks times: a line each with that zone's time.
  std::vector<WorldClock> worldClocks;
  // Every value given to --zone and to --font, in order; the last holds (`zone`, `fontPath`).
  // The entry looks each one up, so that a bad one is refused wherever it stands.
  std::vector<std::string> zonesGiven;
  std::vector<std::string> fontsGiven;
};

enum class CommandAction { run, help, version, usageError };

struct CommandLine {
  CommandAction action = CommandAction::run;
  ClockOptions options;  // for run
  std::string error;     // for usageError: one line, without the program's name
  // For run: each option taken, in order, by its whole long name without the dashes (--color and
  // a shortened --wo as "colour" and "world").
  std::vector<std::string> namesGiven;
};

// The synopsis printed with the help and after a usage error.
inline constexpr std::string_view usageLine =
    "usage: blockclock [--mute] [--window | --terminal] [--fullscreen] [--font FILE]\n"
    "                  [--saver | --root] [--24-hour] [--date] [--zone AREA/CITY]\n"
    "                  [--world AREA/CITY[=LABEL]]...\n"
    "                  [--colour NAME] [--alarm HH:MM]\n"
    "                  [--timer DURATION | --stopwatch] [--quiet-hours HH:MM-HH:MM]\n"
    "                  [--config FILE | --no-config] [-h] [-V]";

// How a refusal names the options: as the command line writes them ("--timer", "--date=yes"), or
// as the web page's query parameters do, without the dashes ("timer", "date=yes").
enum class OptionSpelling { commandLine, pageParameters };

// Reads the arguments that follow the program's name, as getopt_long does: long options may be
// shortened while they stay unambiguous, "--" ends the options, and the first of --help and
// --version decides at once. The clock takes no operands. It sets only getopt_long's own
// globals, afresh each time: the same arguments always give the same outcome.
CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             OptionSpelling spelling = OptionSpelling::commandLine);

// How a config file may name an option: by its whole long name, without the dashes. Not every
// option is one to keep there: --help, --version and --config ask for something once, and a
// screen saver's --saver and --root come from whoever starts it.
enum class ConfigName { unknown, notKept, flag, withValue };
ConfigName configNameKind(std::string_view name);
// The option's whole long name as the command line's parse names it (namesGiven): "colour" for
// "color"; empty for no option.
std::string optionNameOf(std::string_view name);
// Whether the option adds up when given again (--world, a line each) rather than the last holding.
bool optionAddsUp(std::string_view name);

// What the face shows for these options.
FaceOptions faceOptionsFor(const ClockOptions& options);
