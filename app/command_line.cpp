#include "app/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>

#include "app/option_values.h"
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
  quietHoursCode,
  configCode,
  noConfigCode,
  worldCode,
};

constexpr std::array<option, 22> longOptions = {{
    {"mute", no_argument, nullptr, muteCode},
    {"window", no_argument, nullptr, windowCode},
    {"terminal", no_argument, nullptr, terminalCode},
    {"fullscreen", no_argument, nullptr, fullscreenCode},
    {"font", required_argument, nullptr, fontCode},
    {"24-hour", no_argument, nullptr, twentyFourHourCode},
    {"date", no_argument, nullptr, dateCode},
    {"zone", required_argument, nullptr, zoneCode},
    {"colour", required_argument, nullptr, colourCode},
    {"color", required_argument, nullptr, colourCode},  // as ls and grep spell it
    {"alarm", required_argument, nullptr, alarmCode},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"saver", no_argument, nullptr, saverCode},
    {"root", no_argument, nullptr, rootCode},
    {"timer", required_argument, nullptr, timerCode},
    {"stopwatch", no_argument, nullptr, stopwatchCode},
    {"quiet-hours", required_argument, nullptr, quietHoursCode},
    {"config", required_argument, nullptr, configCode},
    {"no-config", no_argument, nullptr, noConfigCode},
    {"world", required_argument, nullptr, worldCode},
    {nullptr, 0, nullptr, 0},
}};

// The options a config file does not take (the rest it takes by their names above).
constexpr std::array<int, 6> notKeptInConfig = {'h',          'V',       configCode,
                                                noConfigCode, saverCode, rootCode};

// What the options with a value need, said when it is missing or empty.
struct NeededValue {
  int code;
  std::string_view what;
};
constexpr std::array<NeededValue, 8> neededValues = {{
    {fontCode, "a file name"},
    {configCode, "a file name"},
    {quietHoursCode, "a range of times, HH:MM-HH:MM"},
    {zoneCode, "a time zone name, such as Asia/Tokyo"},
    {worldCode, "a time zone name, such as America/New_York or America/New_York=Office"},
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

// An argument as the spelling writes it: the page's parameters have no dashes.
std::string spelled(std::string_view argument, OptionSpelling spelling) {
  if (spelling == OptionSpelling::pageParameters && argument.starts_with("--")) {
    argument.remove_prefix(2);
  }
  return std::string(argument);
}

std::string longName(int code, OptionSpelling spelling) {
  for (const option& known : longOptions) {
    if (known.name != nullptr && known.val == code) {
      return spelled(std::string("--") + known.name, spelling);
    }
  }
  return {};
}

std::string needsValue(int code, OptionSpelling spelling) {
  for (const NeededValue& needed : neededValues) {
    if (needed.code == code) {
      return longName(code, spelling) + " needs " + std::string(needed.what);
    }
  }
  return longName(code, spelling) + " needs a value";
}

CommandLine usedTogether(int first, int second, OptionSpelling spelling) {
  return usageError(longName(first, spelling) + " and " + longName(second, spelling) +
                    " cannot be used together");
}

// Why getopt_long refused a long option that is not a known one: no name starts that way, or
// more than one does.
std::string unknownLongOption(const std::string& argument) {
  const std::string name = argument.substr(2, argument.find('=') - 2);
  std::string candidates;
  int matches = 0;
  int lastCode = 0;
  for (const option& known : longOptions) {
    // Of two spellings of one option (--colour, --color) only the first is named.
    if (known.name != nullptr && known.val != lastCode &&
        std::strncmp(known.name, name.c_str(), name.size()) == 0) {
      lastCode = known.val;
      candidates += (matches == 0 ? "" : " or ") + std::string("--") + known.name;
      ++matches;
    }
  }
  // "--=" names no option at all, though every name starts with its empty one.
  if (matches > 1 && !name.empty()) {
    return "ambiguous option " + quotedForMessage(argument) + " (" + candidates + ")";
  }
  return "unknown option " + quotedForMessage(argument);
}

// X screensaver daemons start a hack with "-root", one dash as X's own programs take options.
// getopt_long reads it as the short options r, o, o and t, and refuses the r while its place in
// the arguments still points at "-root": there, and only where it stands as an option (not as
// the value of one), it is taken for --root.
std::optional<CommandLine> withRootWrittenLong(const std::vector<std::string>& arguments,
                                               const std::vector<std::string>& copies,
                                               OptionSpelling spelling) {
  const auto at = static_cast<std::size_t>(optind);
  if (optopt != 'r' || at >= copies.size() || copies[at] != "-root") {
    return std::nullopt;
  }
  std::vector<std::string> rewritten = arguments;
  rewritten[at - 1] = "--root";
  return parseCommandLine(rewritten, spelling);
}

// The options that only switch something on, and what each switches on.
struct FlagOption {
  int code;
  bool ClockOptions::*set;
};
constexpr std::array<FlagOption, 10> flagOptions = {{
    {noConfigCode, &ClockOptions::noConfig},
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

// A --world's zone and label, after those given before it; the zone is looked for by the entry,
// as --zone's is.
std::optional<std::string> takeWorldClock(const char* value, ClockOptions& options,
                                          OptionSpelling spelling) {
  if (options.worldClocks.size() == mostWorldClocks) {
    return longName(worldCode, spelling) + " is taken at most " + std::to_string(mostWorldClocks) +
           " times: the face has room for that many lines";
  }
  if (const std::optional<WorldClock> world = worldClockOf(value)) {
    options.worldClocks.push_back(*world);
    return std::nullopt;
  }
  return longName(worldCode, spelling) + " takes AREA/CITY or AREA/CITY=LABEL, not " +
         quotedForMessage(value);
}

// Takes the value of an option that has one; the one-line reason when it is refused.
std::optional<std::string> takeValue(int code, const char* value, ClockOptions& options,
                                     OptionSpelling spelling) {
  if (*value == '\0') {
    return needsValue(code, spelling);
  }
  switch (code) {
    case fontCode:
      options.fontPath = value;
      options.fontsGiven.emplace_back(value);
      return std::nullopt;
    case zoneCode:
      // Looked for in the zone database by the entry, which knows where that is.
      options.zone = value;
      options.zonesGiven.emplace_back(value);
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
      return longName(code, spelling) + " takes a time from 00:00 to 23:59, not " +
             quotedForMessage(value);
    case timerCode:
      if (const std::optional<std::chrono::seconds> length = timerLengthOf(value)) {
        options.timer = *length;
        return std::nullopt;
      }
      return longName(code, spelling) +
             " takes a duration from 1s to 99:59:59, such as 90s, 25m, 1h30m or 01:30:00, not " +
             quotedForMessage(value);
    case quietHoursCode:
      if (const std::optional<QuietHours> quiet = quietHoursOf(value)) {
        options.quietHours = *quiet;
        return std::nullopt;
      }
      return longName(code, spelling) +
             " takes two different times from 00:00 to 23:59, such as 22:00-07:00, not " +
             quotedForMessage(value);
    case configCode:
      options.configPath = value;
      return std::nullopt;
    case worldCode:
      return takeWorldClock(value, options, spelling);
    default:
      return needsValue(code, spelling);
  }
}

// Why getopt_long refused the argument it had just read.
CommandLine refusedOption(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& copies, OptionSpelling spelling) {
  if (std::optional<CommandLine> root = withRootWrittenLong(arguments, copies, spelling)) {
    return *root;
  }
  const std::string& refused = copies[static_cast<std::size_t>(optind - 1)];
  if (optopt == 0) {
    return usageError(unknownLongOption(refused));
  }
  if (optopt >= muteCode || optopt == 'h' || optopt == 'V') {
    // Only a long option written with "=" gets here with a known code.
    return usageError(longName(optopt, spelling) + " takes no value, but was given " +
                      quotedForMessage(spelled(refused, spelling)));
  }
  return usageError("unknown option " +
                    quotedForMessage(std::string("-") + static_cast<char>(optopt)));
}
}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments, OptionSpelling spelling) {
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
      case quietHoursCode:
      case configCode:
      case worldCode:
        if (std::optional<std::string> refused = takeValue(code, optarg, options, spelling)) {
          return usageError(std::move(*refused));
        }
        parsed.namesGiven.push_back(longName(code, OptionSpelling::commandLine).substr(2));
        break;
      case ':':
        return usageError(needsValue(optopt, spelling));
      default:  // a flag, or '?'
        if (const FlagOption* flag = flagOf(code)) {
          options.*(flag->set) = true;
          parsed.namesGiven.push_back(longName(code, OptionSpelling::commandLine).substr(2));
          break;
        }
        return refusedOption(arguments, copies, spelling);
    }
  }
  if (optind < argc) {
    return usageError("unexpected argument " +
                      quotedForMessage(copies[static_cast<std::size_t>(optind)]));
  }
  if (options.window && options.terminal) {
    return usedTogether(windowCode, terminalCode, spelling);
  }
  if (!options.configPath.empty() && options.noConfig) {
    return usedTogether(configCode, noConfigCode, spelling);
  }
  if (options.timer && options.stopwatch) {
    return usedTogether(timerCode, stopwatchCode, spelling);
  }
  for (const auto& [given, code] :
       {std::pair{options.terminal, terminalCode}, std::pair{options.saver, saverCode}}) {
    if (options.root && given) {
      return usedTogether(rootCode, code, spelling);
    }
  }
  // A screen saver is silent and ends by a key, or by its daemon: an alarm or a timer's tune could
  // neither sound nor be stopped there. (A stopwatch is silent.)
  for (const auto& [given, code] :
       {std::pair{options.root, rootCode}, std::pair{options.saver, saverCode}}) {
    if ((options.alarm || options.timer) && given) {
      return usedTogether(options.alarm ? alarmCode : timerCode, code, spelling);
    }
  }
  return parsed;
}

ConfigName configNameKind(std::string_view name) {
  for (const option& known : longOptions) {
    if (known.name == nullptr || name != known.name) {
      continue;
    }
    if (std::find(notKeptInConfig.begin(), notKeptInConfig.end(), known.val) !=
        notKeptInConfig.end()) {
      return ConfigName::notKept;
    }
    return known.has_arg == no_argument ? ConfigName::flag : ConfigName::withValue;
  }
  return ConfigName::unknown;
}

std::string optionNameOf(std::string_view name) {
  for (const option& known : longOptions) {
    if (known.name != nullptr && name == known.name) {
      return longName(known.val, OptionSpelling::commandLine).substr(2);
    }
  }
  return {};
}

bool optionAddsUp(std::string_view name) { return optionNameOf(name) == "world"; }

FaceOptions faceOptionsFor(const ClockOptions& options) {
  FaceOptions face;
  face.dial = options.twentyFourHour ? HourDial::twentyFourHour : HourDial::twelveHour;
  face.digitColour = options.digitColour;
  face.date = options.date;
  face.zoneLabel = options.zone;
  face.alarm = options.alarm;
  face.quietHours = options.quietHours;
  face.worldClocks = options.worldClocks;
  face.exitWay = options.root    ? ExitWay::byDaemon
                 : options.saver ? ExitWay::anyKey
                                 : ExitWay::escKey;
  if (options.timer) {
    face.count = CountMode::timer;
    face.timerLength = *options.timer;
  } else if (options.stopwatch) {
    face.count = CountMode::stopwatch;
  }
  return face;
}
