#include "app/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cctype>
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
  twentyFourHourCode,
  dateCode,
  zoneCode,
  colourCode,
  alarmCode,
  timerCode,
  stopwatchCode,
};

constexpr std::array<option, 17> longOptions = {{
    {"mute", no_argument, nullptr, muteCode},
    {"window", no_argument, nullptr, windowCode},
    {"terminal", no_argument, nullptr, terminalCode},
    {"fullscreen", no_argument, nullptr, fullscreenCode},
    {"font", required_argument, nullptr, fontCode},
    {"24-hour", no_argument, nullptr, twentyFourHourCode},
    {"date", no_argument, nullptr, dateCode},
    {"zone", required_argument, nullptr, zoneCode},
    {"colour", required_argument, nullptr, colourCode},
    {"alarm", required_argument, nullptr, alarmCode},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"saver", no_argument, nullptr, saverCode},
    {"root", no_argument, nullptr, rootCode},
    {"timer", required_argument, nullptr, timerCode},
    {"stopwatch", no_argument, nullptr, stopwatchCode},
    {nullptr, 0, nullptr, 0},
}};

// What the options with a value need, said when it is missing or empty.
struct NeededValue {
  int code;
  std::string_view what;
};
constexpr std::array<NeededValue, 5> neededValues = {{
    {fontCode, "a file name"},
    {zoneCode, "a time zone name, such as Asia/Tokyo"},
    {colourCode, "a colour name"},
    {alarmCode, "a time, HH:MM"},
    {timerCode, "a duration, such as 25m"},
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

std::string needsValue(int code);

std::string longName(int code) {
  for (const option& known : longOptions) {
    if (known.name != nullptr && known.val == code) {
      return std::string("--") + known.name;
    }
  }
  return {};
}

std::string needsValue(int code) {
  for (const NeededValue& needed : neededValues) {
    if (needed.code == code) {
      return longName(code) + " needs " + std::string(needed.what);
    }
  }
  return longName(code) + " needs a value";
}

std::string colourList() {
  std::string names;
  for (const ColourName& colour : colourNames) {
    names += (names.empty() ? "" : ", ") + std::string(colour.name);
  }
  return names;
}

// The colour names for the help, as lines under the option's description.
std::string colourLines() {
  constexpr std::string_view indent = "                   ";
  std::string lines;
  std::string line(indent);
  for (const ColourName& colour : colourNames) {
    const std::string item = std::string(colour.name) + (&colour == &colourNames.back() ? "" : ",");
    if (line.size() > indent.size() && line.size() + 1 + item.size() > 80) {
      lines += line + "\n";
      line = indent;
    }
    line += (line.size() > indent.size() ? " " : "") + item;
  }
  return lines + line + "\n";
}

// A colour by its name, in any case.
std::optional<int> colourNamed(std::string_view name) {
  for (const ColourName& colour : colourNames) {
    if (name.size() == colour.name.size() &&
        std::equal(name.begin(), name.end(), colour.name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
      return colour.colour;
    }
  }
  return std::nullopt;
}

// HH:MM on the 24-hour clock, the hour with one digit or two.
std::optional<AlarmTime> alarmTimeOf(std::string_view text) {
  const std::size_t colon = text.find(':');
  const auto digits = [](std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (colon == std::string_view::npos || colon < 1 || colon > 2 || text.size() != colon + 3 ||
      !digits(text.substr(0, colon)) || !digits(text.substr(colon + 1))) {
    return std::nullopt;
  }
  const auto number = [](std::string_view part) {
    int value = 0;
    for (const char c : part) {
      value = value * 10 + (c - '0');
    }
    return value;
  };
  const AlarmTime time{number(text.substr(0, colon)), number(text.substr(colon + 1))};
  if (time.hour > 23 || time.minute > 59) {
    return std::nullopt;
  }
  return time;
}

// The digits at the start of `text`, taken off it; nothing when it does not start with one. A
// value past any length a timer can have stays at `ceiling`, so that no number of digits can
// overflow it.
std::optional<long long> leadingNumber(std::string_view& text, long long ceiling) {
  std::size_t digits = 0;
  long long value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = std::min(value * 10 + (text[digits] - '0'), ceiling);
    ++digits;
  }
  if (digits == 0) {
    return std::nullopt;
  }
  text.remove_prefix(digits);
  return value;
}

// HH:MM:SS, the hours with one digit or two.
std::optional<long long> clockFormSeconds(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon < 1 || colon > 2 || text.size() != colon + 6 || text[colon + 3] != ':') {
    return std::nullopt;
  }
  std::string_view hours = text.substr(0, colon);
  std::string_view minutes = text.substr(colon + 1, 2);
  std::string_view seconds = text.substr(colon + 4, 2);
  const std::optional<long long> h = leadingNumber(hours, 99);
  const std::optional<long long> m = leadingNumber(minutes, 99);
  const std::optional<long long> s = leadingNumber(seconds, 99);
  if (!h || !m || !s || !hours.empty() || !minutes.empty() || !seconds.empty() || *m > 59 ||
      *s > 59) {
    return std::nullopt;
  }
  return (*h * 60 + *m) * 60 + *s;
}

// Numbers each followed by its unit, h, m and s in that order, each at most once.
std::optional<long long> unitFormSeconds(std::string_view text, long long ceiling) {
  constexpr std::array<std::pair<char, long long>, 3> units = {{{'h', 3600}, {'m', 60}, {'s', 1}}};
  long long total = 0;
  std::size_t nextUnit = 0;
  while (!text.empty()) {
    const std::optional<long long> number = leadingNumber(text, ceiling);
    if (!number || text.empty()) {
      return std::nullopt;
    }
    while (nextUnit < units.size() && units[nextUnit].first != text.front()) {
      ++nextUnit;
    }
    if (nextUnit == units.size()) {
      return std::nullopt;  // no such unit, or one out of its order
    }
    total = std::min(total + *number * units[nextUnit].second, ceiling);
    text.remove_prefix(1);
    ++nextUnit;
  }
  return total;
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

// The options that only switch something on, and what each switches on.
struct FlagOption {
  int code;
  bool ClockOptions::*set;
};
constexpr std::array<FlagOption, 9> flagOptions = {{
    {muteCode, &ClockOptions::muted},
    {windowCode, &ClockOptions::window},
    {terminalCode, &ClockOptions::terminal},
    {fullscreenCode, &ClockOptions::fullscreen},
    {saverCode, &ClockOptions::saver},
    {rootCode, &ClockOptions::root},
    {twentyFourHourCode, &ClockOptions::twentyFourHour},
    {dateCode, &ClockOptions::date},
    {stopwatchCode, &ClockOptions::stopwatch},
}};

const FlagOption* flagOf(int code) {
  const auto found = std::find_if(flagOptions.begin(), flagOptions.end(),
                                  [code](const FlagOption& flag) { return flag.code == code; });
  return found == flagOptions.end() ? nullptr : &*found;
}

// Takes the value of an option that has one; the one-line reason when it is refused.
std::optional<std::string> takeValue(int code, const char* value, ClockOptions& options) {
  if (*value == '\0') {
    return needsValue(code);
  }
  switch (code) {
    case fontCode:
      options.fontPath = value;
      return std::nullopt;
    case zoneCode:
      // Looked for in the zone database by the entry, which knows where that is.
      options.zone = value;
      return std::nullopt;
    case colourCode:
      if (const std::optional<int> colour = colourNamed(value)) {
        options.digitColour = *colour;
        return std::nullopt;
      }
      return "unknown colour " + quotedForMessage(value) + " (the colours are " + colourList() +
             ")";
    case alarmCode:
      if (const std::optional<AlarmTime> alarm = alarmTimeOf(value)) {
        options.alarm = *alarm;
        return std::nullopt;
      }
      return "--alarm takes a time from 00:00 to 23:59, not " + quotedForMessage(value);
    case timerCode:
      if (const std::optional<std::chrono::seconds> length = timerLengthOf(value)) {
        options.timer = *length;
        return std::nullopt;
      }
      return "--timer takes a duration from 1s to 99:59:59, such as 90s, 25m, 1h30m or 01:30:00, "
             "not " +
             quotedForMessage(value);
    default:
      return needsValue(code);
  }
}

// Why getopt_long refused the argument it had just read.
CommandLine refusedOption(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& copies) {
  if (std::optional<CommandLine> root = withRootWrittenLong(arguments, copies)) {
    return *root;
  }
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
      case fontCode:
      case zoneCode:
      case colourCode:
      case alarmCode:
      case timerCode:
        if (std::optional<std::string> refused = takeValue(code, optarg, options)) {
          return usageError(std::move(*refused));
        }
        break;
      case ':':
        return usageError(needsValue(optopt));
      default:  // a flag, or '?'
        if (const FlagOption* flag = flagOf(code)) {
          options.*(flag->set) = true;
          break;
        }
        return refusedOption(arguments, copies);
    }
  }
  if (optind < argc) {
    return usageError("unexpected argument " +
                      quotedForMessage(copies[static_cast<std::size_t>(optind)]));
  }
  if (options.window && options.terminal) {
    return usageError("--window and --terminal cannot be used together");
  }
  if (options.timer && options.stopwatch) {
    return usageError("--timer and --stopwatch cannot be used together");
  }
  for (const auto& [given, name] :
       {std::pair{options.terminal, "--terminal"}, std::pair{options.saver, "--saver"}}) {
    if (options.root && given) {
      return usageError(std::string("--root and ") + name + " cannot be used together");
    }
  }
  // A screen saver is silent and ends by a key, or by its daemon: an alarm or a timer's tune could
  // neither sound nor be stopped there. (A stopwatch is silent.)
  for (const auto& [given, name] :
       {std::pair{options.root, "--root"}, std::pair{options.saver, "--saver"}}) {
    if ((options.alarm || options.timer) && given) {
      return usageError(std::string(options.alarm ? "--alarm and " : "--timer and ") + name +
                        " cannot be used together");
    }
  }
  return parsed;
}

bool zoneNameWellFormed(std::string_view name) {
  // A dot is none of these characters, so no part of the name can be "." or ".." and climb out.
  return !name.empty() && name.front() != '/' && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '+' || c == '-' || c == '/';
  });
}

std::string unknownZoneMessage(std::string_view name, std::string_view known) {
  return "unknown time zone " + quotedForMessage(name) + " (" + std::string(known) + ")";
}

std::optional<std::chrono::seconds> timerLengthOf(std::string_view text) {
  // A ceiling past the longest, so that anything beyond it is still too long.
  constexpr long long longest = 99 * 3600 + 59 * 60 + 59;
  const std::optional<long long> seconds = text.find(':') != std::string_view::npos
                                               ? clockFormSeconds(text)
                                               : unitFormSeconds(text, longest + 1);
  if (!seconds || *seconds < 1 || *seconds > longest) {
    return std::nullopt;
  }
  return std::chrono::seconds(*seconds);
}

FaceOptions faceOptionsFor(const ClockOptions& options) {
  FaceOptions face;
  face.dial = options.twentyFourHour ? HourDial::twentyFourHour : HourDial::twelveHour;
  face.digitColour = options.digitColour;
  face.date = options.date;
  face.zoneLabel = options.zone;
  face.alarm = options.alarm;
  if (options.timer) {
    face.count = CountMode::timer;
    face.timerLength = *options.timer;
  } else if (options.stopwatch) {
    face.count = CountMode::stopwatch;
  }
  return face;
}

std::string helpText() {
  return std::string(usageLine) +
         "\n"
         "\n"
         "A full-screen digital clock: the time in big block digits, a seconds bar that grows\n"
         "by a block a second, and a chime at the top of every hour.\n"
         "\n"
         "Options:\n"
         "  --mute           no chime and no tones (an alarm or a timer still rings)\n"
         "  --window         show the clock in a desktop window instead of the terminal\n"
         "  --terminal       show the clock in the terminal even when a display is there\n"
         "  --fullscreen     start the window filling the screen\n"
         "  --font FILE      draw the window's text with this 8x16 console font (PSF,\n"
         "                   may be gzipped)\n"
         "  --saver          a screen saver: silent, and any key ends the clock at once (for\n"
         "                   tmux's lock-command, say)\n"
         "  --root, -root    an X screensaver: silent, drawn into the window the daemon\n"
         "                   names (XSCREENSAVER_WINDOW), else the root window, moving a\n"
         "                   little each minute\n"
         "  --24-hour        hours from 00 to 23, without AM and PM\n"
         "  --date           the date beside the time, in the words of LC_TIME\n"
         "  --zone AREA/CITY the time of that zone, named after the time, as in --zone\n"
         "                   Asia/Tokyo (the names are those under /usr/share/zoneinfo)\n"
         "  --colour NAME    the big digits in another of the 16 colours, light-cyan\n"
         "                   unless asked:\n" +
         colourLines() +
         "  --alarm HH:MM    ring a tune each day at that time (24-hour), for a minute or\n"
         "                   until a key\n"
         "  --timer DURATION the big digits count down from DURATION (90s, 25m, 1h30m,\n"
         "                   1h30m15s or 01:30:00; below 100 hours), then the alarm's tune\n"
         "                   rings, for a minute or until a key\n"
         "  --stopwatch      the big digits count up from 00:00:00\n"
         "  -h, --help       show this help and exit\n"
         "  -V, --version    show the version and the licence and exit\n"
         "Long options may be shortened while they stay unambiguous; -- ends the options.\n"
         "\n"
         "Keys:\n"
         "  Esc            asks \"Are you sure?\": then Y leaves the clock, N goes back to it\n"
         "  Space          with --timer or --stopwatch, pauses the count or resumes it\n"
         "  R              with --timer or --stopwatch, starts the count again\n"
         "  any key        while the alarm or the timer rings, stops it (and does nothing\n"
         "                 else)\n"
         "  Ctrl+L         repaints the terminal\n"
         "  F11, Alt+Enter in the window, fill the screen or give the window back\n"
         "In the window, closing it acts as Esc; closing it again answers Yes.\n"
         "\n"
         "Environment:\n"
         "  TZ               another time zone, as in TZ=America/New_York blockclock\n"
         "  LC_TIME, LANG    the language of the date\n"
         "  TZDIR            where the zone database is, instead of /usr/share/zoneinfo\n"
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
         "  2      a usage error, or an unknown time zone\n"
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
