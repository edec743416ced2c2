// The command line read into what the clock is asked to do, and texts from outside quoted for a
// message.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/option_values.h"
#include "services/quoted.h"

namespace {
struct Expected {
  CommandAction action = CommandAction::run;
  ClockOptions options;
  std::string error;
};

Expected runs(ClockOptions options = {}) { return {CommandAction::run, std::move(options), {}}; }
Expected refused(std::string error) { return {CommandAction::usageError, {}, std::move(error)}; }
const Expected help{CommandAction::help, {}, {}};
const Expected version{CommandAction::version, {}, {}};

ClockOptions muted() {
  ClockOptions options;
  options.muted = true;
  return options;
}
ClockOptions inWindow(bool fullscreen = false, std::string fontPath = {}) {
  ClockOptions options;
  options.window = true;
  options.fullscreen = fullscreen;
  if (!fontPath.empty()) {
    options.fontsGiven = {fontPath};
  }
  options.fontPath = std::move(fontPath);
  return options;
}
ClockOptions inTerminal() {
  ClockOptions options;
  options.terminal = true;
  return options;
}
ClockOptions withFont(std::string fontPath) {
  ClockOptions options;
  if (!fontPath.empty()) {
    options.fontsGiven = {fontPath};
  }
  options.fontPath = std::move(fontPath);
  return options;
}
ClockOptions fullscreen() {
  ClockOptions options;
  options.fullscreen = true;
  return options;
}
ClockOptions saver() {
  ClockOptions options;
  options.saver = true;
  return options;
}
ClockOptions onRoot(std::string fontPath = {}) {
  ClockOptions options;
  options.root = true;
  if (!fontPath.empty()) {
    options.fontsGiven = {fontPath};
  }
  options.fontPath = std::move(fontPath);
  return options;
}
// The face's options: 24-hour, date, zone, colour, alarm.
ClockOptions face(bool twentyFourHour, bool date, std::string zone = {}, int colour = 11,
                  std::optional<AlarmTime> alarm = std::nullopt) {
  ClockOptions options;
  options.twentyFourHour = twentyFourHour;
  options.date = date;
  if (!zone.empty()) {
    options.zonesGiven = {zone};
  }
  options.zone = std::move(zone);
  options.digitColour = colour;
  options.alarm = alarm;
  return options;
}
ClockOptions alarmAt(int hour, int minute) { return face(false, false, {}, 11, {{hour, minute}}); }
ClockOptions timerOf(std::chrono::seconds length) {
  ClockOptions options;
  options.timer = length;
  return options;
}
ClockOptions stopwatch() {
  ClockOptions options;
  options.stopwatch = true;
  return options;
}
ClockOptions worldOf(std::vector<WorldClock> clocks) {
  ClockOptions options;
  options.worldClocks = std::move(clocks);
  return options;
}
}  // namespace

TEST(ParseCommandLine, ArgumentListsAndWhatTheyAskFor) {
  struct Case {
    std::vector<std::string> arguments;
    Expected expected;
  };
  const std::vector<Case> cases = {
      // Running, and with what.
      {{}, runs()},
      {{"--mute"}, runs(muted())},
      {{"--mu"}, runs(muted())},
      {{"--mute", "--mute"}, runs(muted())},
      {{"--window"}, runs(inWindow())},
      {{"--wi"}, runs(inWindow())},
      {{"--terminal"}, runs(inTerminal())},
      // "--t" is also the start of --timer now.
      {{"--te"}, runs(inTerminal())},
      {{"--fullscreen"}, runs(fullscreen())},
      {{"--fu"}, runs(fullscreen())},
      {{"--font", "/usr/share/consolefonts/Lat15-VGA16.psf.gz"},
       runs(withFont("/usr/share/consolefonts/Lat15-VGA16.psf.gz"))},
      {{"--font=my font.psf"}, runs(withFont("my font.psf"))},
      {{"--fo", "-"}, runs(withFont("-"))},
      // The word after --font is its file, whatever it looks like.
      {{"--font", "--mute"}, runs(withFont("--mute"))},
      {{"--window", "--fullscreen", "--font", "a.psf"}, runs(inWindow(true, "a.psf"))},
      // A screen saver: in a terminal, or in an X screensaver daemon's window ("-root" as the
      // daemons write it, where it stands as an option).
      {{"--saver"}, runs(saver())},
      {{"--sa"}, runs(saver())},
      {{"--root"}, runs(onRoot())},
      {{"--r"}, runs(onRoot())},
      {{"-root"}, runs(onRoot())},
      {{"-root", "--font", "a.psf"}, runs(onRoot("a.psf"))},
      {{"--font", "a.psf", "-root"}, runs(onRoot("a.psf"))},
      {{"-root", "-root"}, runs(onRoot())},
      {{"--font", "-root"}, runs(withFont("-root"))},
      {{"--"}, runs()},
      {{"--mute", "--"}, runs(muted())},
      // The face's options.
      {{"--24-hour"}, runs(face(true, false))},
      {{"--2"}, runs(face(true, false))},
      {{"--date"}, runs(face(false, true))},
      {{"--d"}, runs(face(false, true))},
      {{"--zone", "Asia/Tokyo"}, runs(face(false, false, "Asia/Tokyo"))},
      {{"--z=America/Argentina/Buenos_Aires"},
       runs(face(false, false, "America/Argentina/Buenos_Aires"))},
      // The parse takes the zone's name as it is; the entry looks for it in the database.
      {{"--zone", "Mars/Olympus"}, runs(face(false, false, "Mars/Olympus"))},
      // Each zone and each font given is kept for the entry to look up; the last holds.
      {{"--zone", "Nowhere/Land", "--zone", "Asia/Tokyo"},
       [] {
         Expected both = runs(face(false, false, "Asia/Tokyo"));
         both.options.zonesGiven = {"Nowhere/Land", "Asia/Tokyo"};
         return both;
       }()},
      {{"--font", "missing.psf", "--window", "--font=a.psf"},
       [] {
         Expected both = runs(inWindow(false, "a.psf"));
         both.options.fontsGiven = {"missing.psf", "a.psf"};
         return both;
       }()},
      {{"--colour", "yellow"}, runs(face(false, false, {}, 14))},
      {{"--colour=Light-Red"}, runs(face(false, false, {}, 12))},
      {{"--col", "black"}, runs(face(false, false, {}, 0))},
      // As ls and grep spell it, and gray as well as grey; shortened, both spellings are one.
      {{"--color", "yellow"}, runs(face(false, false, {}, 14))},
      {{"--color=light-gray"}, runs(face(false, false, {}, 7))},
      {{"--colo", "Dark-Gray"}, runs(face(false, false, {}, 8))},
      {{"--colour", "dark-grey", "--color", "white"}, runs(face(false, false, {}, 15))},
      {{"--alarm", "07:30"}, runs(alarmAt(7, 30))},
      {{"--alarm=7:05"}, runs(alarmAt(7, 5))},
      {{"--a", "00:00"}, runs(alarmAt(0, 0))},
      {{"--alarm", "23:59"}, runs(alarmAt(23, 59))},
      {{"--24-hour", "--date", "--zone", "Europe/Berlin", "--colour", "white", "--alarm", "06:45",
        "--mute"},
       [] {
         Expected all = runs(face(true, true, "Europe/Berlin", 15, AlarmTime{6, 45}));
         all.options.muted = true;
         return all;
       }()},
      // The counts.
      {{"--timer", "25m"}, runs(timerOf(std::chrono::minutes(25)))},
      {{"--ti=90s"}, runs(timerOf(std::chrono::seconds(90)))},
      {{"--stopwatch"}, runs(stopwatch())},
      {{"--saver", "--stopwatch"},
       [] {
         Expected silent = runs(saver());
         silent.options.stopwatch = true;
         return silent;
       }()},
      {{"--st"}, runs(stopwatch())},
      {{"--timer", "1h", "--timer", "2m"}, runs(timerOf(std::chrono::minutes(2)))},
      {{"--24-hour", "--timer", "01:30:00"},
       [] {
         Expected counted = runs(face(true, false));
         counted.options.timer = std::chrono::minutes(90);
         return counted;
       }()},
      // Quiet hours, and which config file.
      {{"--quiet-hours", "22:00-07:00"},
       [] {
         Expected quiet = runs();
         quiet.options.quietHours = QuietHours{22 * 60, 7 * 60};
         return quiet;
       }()},
      {{"--q=9:30-9:45"},
       [] {
         Expected quiet = runs();
         quiet.options.quietHours = QuietHours{9 * 60 + 30, 9 * 60 + 45};
         return quiet;
       }()},
      {{"--config", "my.conf"},
       [] {
         Expected named = runs();
         named.options.configPath = "my.conf";
         return named;
       }()},
      {{"--no-config"},
       [] {
         Expected none = runs();
         none.options.noConfig = true;
         return none;
       }()},
      // Help and version: the first of them decides, whatever follows.
      {{"-h"}, help},
      {{"--help"}, help},
      {{"--he"}, help},
      {{"--mute", "--help"}, help},
      {{"--help", "--bogus"}, help},
      {{"--window", "--terminal", "--help"}, help},
      {{"-hV"}, help},
      {{"-V"}, version},
      {{"--version"}, version},
      {{"--v"}, version},
      {{"-V", "-h"}, version},
      // Usage errors.
      {{"--bogus"}, refused("unknown option '--bogus'")},
      {{"--bogus", "--help"}, refused("unknown option '--bogus'")},
      {{"--mutex"}, refused("unknown option '--mutex'")},
      {{"-m"}, refused("unknown option '-m'")},
      {{"-mute"}, refused("unknown option '-m'")},
      {{"-roo"}, refused("unknown option '-r'")},
      {{"-rooted"}, refused("unknown option '-r'")},
      {{"--", "-root"}, refused("unexpected argument '-root'")},
      {{"--root=yes"}, refused("--root takes no value, but was given '--root=yes'")},
      {{"--root", "--terminal"}, refused("--root and --terminal cannot be used together")},
      {{"-root", "--saver"}, refused("--root and --saver cannot be used together")},
      {{"--root", "--alarm", "07:30"}, refused("--alarm and --root cannot be used together")},
      {{"--alarm=07:30", "--saver"}, refused("--alarm and --saver cannot be used together")},
      {{"--f"}, refused("ambiguous option '--f' (--fullscreen or --font)")},
      {{"--f=x"}, refused("ambiguous option '--f=x' (--fullscreen or --font)")},
      {{"--="}, refused("unknown option '--='")},
      {{"--=mute"}, refused("unknown option '--=mute'")},
      {{"--mute=yes"}, refused("--mute takes no value, but was given '--mute=yes'")},
      {{"--help=me"}, refused("--help takes no value, but was given '--help=me'")},
      {{"--font"}, refused("--font needs a file name")},
      {{"--font="}, refused("--font needs a file name")},
      {{"now"}, refused("unexpected argument 'now'")},
      {{"--mute", "now"}, refused("unexpected argument 'now'")},
      {{"now", "--mute"}, refused("unexpected argument 'now'")},
      {{"--", "--help"}, refused("unexpected argument '--help'")},
      {{""}, refused("unexpected argument ''")},
      {{"-"}, refused("unexpected argument '-'")},
      {{"--window", "--terminal"}, refused("--window and --terminal cannot be used together")},
      {{"--te", "--wi"}, refused("--window and --terminal cannot be used together")},
      {{"--24-hour=yes"}, refused("--24-hour takes no value, but was given '--24-hour=yes'")},
      {{"--date=today"}, refused("--date takes no value, but was given '--date=today'")},
      {{"--zone"}, refused("--zone needs a time zone name, such as Asia/Tokyo")},
      {{"--zone="}, refused("--zone needs a time zone name, such as Asia/Tokyo")},
      {{"--colour"}, refused("--colour needs a colour name")},
      {{"--colour", "purple"},
       refused("unknown colour 'purple' (the colours are black, blue, green, cyan, red, magenta, "
               "brown, light-grey, dark-grey, light-blue, light-green, light-cyan, light-red, "
               "light-magenta, yellow, white)")},
      {{"--colour", "lightred"},
       refused("unknown colour 'lightred' (the colours are black, blue, green, cyan, red, "
               "magenta, brown, light-grey, dark-grey, light-blue, light-green, light-cyan, "
               "light-red, light-magenta, yellow, white)")},
      {{"--color", "gray"},
       refused("unknown colour 'gray' (the colours are black, blue, green, cyan, red, "
               "magenta, brown, light-grey, dark-grey, light-blue, light-green, light-cyan, "
               "light-red, light-magenta, yellow, white)")},
      {{"--color"}, refused("--colour needs a colour name")},
      {{"--color", "purple", "--colour", "red"},
       refused("unknown colour 'purple' (the colours are black, blue, green, cyan, red, "
               "magenta, brown, light-grey, dark-grey, light-blue, light-green, light-cyan, "
               "light-red, light-magenta, yellow, white)")},
      {{"--alarm"}, refused("--alarm needs a time, HH:MM")},
      {{"--alarm", "24:00"}, refused("--alarm takes a time from 00:00 to 23:59, not '24:00'")},
      {{"--alarm", "07:60"}, refused("--alarm takes a time from 00:00 to 23:59, not '07:60'")},
      {{"--alarm", "7.30"}, refused("--alarm takes a time from 00:00 to 23:59, not '7.30'")},
      {{"--alarm", "07:3"}, refused("--alarm takes a time from 00:00 to 23:59, not '07:3'")},
      {{"--alarm", "007:30"}, refused("--alarm takes a time from 00:00 to 23:59, not '007:30'")},
      {{"--alarm", "07:30:00"},
       refused("--alarm takes a time from 00:00 to 23:59, not '07:30:00'")},
      {{"--alarm", "+7:30"}, refused("--alarm takes a time from 00:00 to 23:59, not '+7:30'")},
      {{"--t"}, refused("ambiguous option '--t' (--terminal or --timer)")},
      {{"--s"}, refused("ambiguous option '--s' (--saver or --stopwatch)")},
      {{"--timer"}, refused("--timer needs a duration, such as 25m")},
      {{"--timer="}, refused("--timer needs a duration, such as 25m")},
      {{"--timer", "soon"},
       refused("--timer takes a duration from 1s to 99:59:59, such as 90s, 25m, 1h30m or "
               "01:30:00, not 'soon'")},
      {{"--timer", "100h"},
       refused("--timer takes a duration from 1s to 99:59:59, such as 90s, 25m, 1h30m or "
               "01:30:00, not '100h'")},
      {{"--timer", "\x1b[2J"},
       refused("--timer takes a duration from 1s to 99:59:59, such as 90s, 25m, 1h30m or "
               "01:30:00, not '\\e[2J'")},
      {{"--timer", "5m", "--stopwatch"},
       refused("--timer and --stopwatch cannot be used together")},
      {{"--stopwatch", "--timer", "5m"},
       refused("--timer and --stopwatch cannot be used together")},
      {{"--stopwatch=yes"}, refused("--stopwatch takes no value, but was given '--stopwatch=yes'")},
      {{"--timer", "5m", "--saver"}, refused("--timer and --saver cannot be used together")},
      {{"-root", "--timer", "5m"}, refused("--timer and --root cannot be used together")},
      {{"--quiet-hours"}, refused("--quiet-hours needs a range of times, HH:MM-HH:MM")},
      {{"--quiet-hours", "22:00"},
       refused("--quiet-hours takes two different times from 00:00 to 23:59, such as "
               "22:00-07:00, not '22:00'")},
      {{"--quiet-hours", "22:00-24:00"},
       refused("--quiet-hours takes two different times from 00:00 to 23:59, such as "
               "22:00-07:00, not '22:00-24:00'")},
      {{"--quiet-hours", "07:00-7:00"},
       refused("--quiet-hours takes two different times from 00:00 to 23:59, such as "
               "22:00-07:00, not '07:00-7:00'")},
      {{"--quiet-hours", "22:00--07:00"},
       refused("--quiet-hours takes two different times from 00:00 to 23:59, such as "
               "22:00-07:00, not '22:00--07:00'")},
      {{"--config"}, refused("--config needs a file name")},
      {{"--config", "a", "--no-config"},
       refused("--config and --no-config cannot be used together")},
      {{"--no-config=yes"}, refused("--no-config takes no value, but was given '--no-config=yes'")},
      {{"--co"}, refused("ambiguous option '--co' (--colour or --config)")},
      // The world clock: each --world a line, in order, at most four; a label after '=', by
      // default the city. The entry looks for the zone.
      {{"--world", "America/New_York"}, runs(worldOf({{"America/New_York", "New York"}}))},
      {{"--world=Asia/Tokyo=Office", "--wo", "UTC", "--world", "Mars/Olympus=Base=1"},
       runs(worldOf({{"Asia/Tokyo", "Office"}, {"UTC", "UTC"}, {"Mars/Olympus", "Base=1"}}))},
      {{"--world", "America/Argentina/Buenos_Aires", "--world", "Etc/GMT+5"},
       runs(worldOf({{"America/Argentina/Buenos_Aires", "Buenos Aires"}, {"Etc/GMT+5", "GMT+5"}}))},
      {{"--world", "A/B", "--world", "A/C", "--world", "A/D", "--world", "A/E"},
       runs(worldOf({{"A/B", "B"}, {"A/C", "C"}, {"A/D", "D"}, {"A/E", "E"}}))},
      {{"--world", "A/B", "--world", "A/C", "--world", "A/D", "--world", "A/E", "--world", "A/F"},
       refused("--world is taken at most 4 times: the face has room for that many lines")},
      {{"--world"},
       refused("--world needs a time zone name, such as America/New_York or "
               "America/New_York=Office")},
      {{"--world="},
       refused("--world needs a time zone name, such as America/New_York or "
               "America/New_York=Office")},
      {{"--world", "=Office"},
       refused("--world takes AREA/CITY or AREA/CITY=LABEL, not '=Office'")},
      {{"--world", "Asia/Tokyo="},
       refused("--world takes AREA/CITY or AREA/CITY=LABEL, not 'Asia/Tokyo='")},
      {{"--w"}, refused("ambiguous option '--w' (--window or --world)")},
      // What is quoted cannot drive the terminal.
      {{"--\x1b[2J"}, refused("unknown option '--\\e[2J'")},
      {{"\a\xff"}, refused("unexpected argument '\\a\\xff'")},
      {{"-\x1b"}, refused("unknown option '-\\e'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLine parsed = parseCommandLine(c.arguments);
    EXPECT_EQ(parsed.action, c.expected.action);
    EXPECT_EQ(parsed.error, c.expected.error);
    if (c.expected.action == CommandAction::run) {
      EXPECT_EQ(parsed.options.muted, c.expected.options.muted);
      EXPECT_EQ(parsed.options.window, c.expected.options.window);
      EXPECT_EQ(parsed.options.terminal, c.expected.options.terminal);
      EXPECT_EQ(parsed.options.fullscreen, c.expected.options.fullscreen);
      EXPECT_EQ(parsed.options.fontPath, c.expected.options.fontPath);
      EXPECT_EQ(parsed.options.saver, c.expected.options.saver);
      EXPECT_EQ(parsed.options.root, c.expected.options.root);
      EXPECT_EQ(parsed.options.twentyFourHour, c.expected.options.twentyFourHour);
      EXPECT_EQ(parsed.options.date, c.expected.options.date);
      EXPECT_EQ(parsed.options.zone, c.expected.options.zone);
      EXPECT_EQ(parsed.options.digitColour, c.expected.options.digitColour);
      EXPECT_EQ(parsed.options.alarm, c.expected.options.alarm);
      EXPECT_EQ(parsed.options.timer, c.expected.options.timer);
      EXPECT_EQ(parsed.options.stopwatch, c.expected.options.stopwatch);
      EXPECT_EQ(parsed.options.quietHours, c.expected.options.quietHours);
      EXPECT_EQ(parsed.options.configPath, c.expected.options.configPath);
      EXPECT_EQ(parsed.options.noConfig, c.expected.options.noConfig);
      EXPECT_EQ(parsed.options.worldClocks, c.expected.options.worldClocks);
      EXPECT_EQ(parsed.options.zonesGiven, c.expected.options.zonesGiven);
      EXPECT_EQ(parsed.options.fontsGiven, c.expected.options.fontsGiven);
    }
  }
}

TEST(ParseCommandLine, ThePagesRefusalsNameItsParameters) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--timer=0"},
       "timer takes a duration from 1s to 99:59:59, such as 90s, 25m, 1h30m or 01:30:00, not '0'"},
      {{"--alarm=25:00"}, "alarm takes a time from 00:00 to 23:59, not '25:00'"},
      {{"--date=yes"}, "date takes no value, but was given 'date=yes'"},
      {{"--24-hour=1"}, "24-hour takes no value, but was given '24-hour=1'"},
      {{"--zone="}, "zone needs a time zone name, such as Asia/Tokyo"},
      {{"--color="}, "colour needs a colour name"},
      {{"--timer=5m", "--stopwatch"}, "timer and stopwatch cannot be used together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLine parsed = parseCommandLine(c.arguments, OptionSpelling::pageParameters);
    EXPECT_EQ(parsed.action, CommandAction::usageError);
    EXPECT_EQ(parsed.error, c.error);
  }
}

TEST(FaceOptionsFor, TheCaptionSaysHowTheClockIsLeft) {
  struct Case {
    std::vector<std::string> arguments;
    ExitWay way;
  };
  const std::vector<Case> cases = {
      {{}, ExitWay::escKey},           {{"--window", "--24-hour"}, ExitWay::escKey},
      {{"--saver"}, ExitWay::anyKey},  {{"--window", "--fullscreen", "--saver"}, ExitWay::anyKey},
      {{"--root"}, ExitWay::byDaemon}, {{"-root"}, ExitWay::byDaemon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLine parsed = parseCommandLine(c.arguments);
    ASSERT_EQ(parsed.action, CommandAction::run) << parsed.error;
    EXPECT_EQ(faceOptionsFor(parsed.options).exitWay, c.way);
  }
}

TEST(TimerLength, TheFormsItTakesAndTheLimits) {
  struct Case {
    std::string text;
    std::optional<long long> seconds;  // none for a text that is refused
  };
  const std::vector<Case> cases = {
      // Units, each at most once, in the order h, m, s.
      {"90s", 90},
      {"25m", 1500},
      {"1h", 3600},
      {"1h30m", 5400},
      {"1h30m15s", 5415},
      {"1h15s", 3615},
      {"2m30s", 150},
      {"90m", 5400},
      {"0h0m1s", 1},
      {"007m", 420},
      // HH:MM:SS, the hours with one digit or two.
      {"01:30:00", 5400},
      {"1:30:00", 5400},
      {"00:00:03", 3},
      {"00:25:00", 1500},
      // The limits: 1 s to 99:59:59.
      {"1s", 1},
      {"99:59:59", 359999},
      {"99h59m59s", 359999},
      {"359999s", 359999},
      {"5999m59s", 359999},
      {"0s", std::nullopt},
      {"0h0m0s", std::nullopt},
      {"00:00:00", std::nullopt},
      {"100h", std::nullopt},
      {"99h60m", std::nullopt},
      {"360000s", std::nullopt},
      {"100:00:00", std::nullopt},
      // Numbers too long for any counter come to no wrapped-around length.
      {"100000000000000000000000000000s", std::nullopt},
      {"18446744073709551617s", std::nullopt},
      {"00:00:000000000000000000000000000001", std::nullopt},
      // What it does not read.
      {"", std::nullopt},
      {"90", std::nullopt},
      {"h", std::nullopt},
      {"m30s", std::nullopt},
      {"1h30", std::nullopt},
      {"30m1h", std::nullopt},
      {"1s1m", std::nullopt},
      {"1h1h", std::nullopt},
      {"1m30m", std::nullopt},
      {"1H", std::nullopt},
      {"25M", std::nullopt},
      {"1d", std::nullopt},
      {"1.5h", std::nullopt},
      {"-5m", std::nullopt},
      {"+5m", std::nullopt},
      {" 5m", std::nullopt},
      {"5m ", std::nullopt},
      {"1h 30m", std::nullopt},
      {"5 m", std::nullopt},
      {"5min", std::nullopt},
      {"1:30", std::nullopt},
      {"00:90", std::nullopt},
      {"1:60:00", std::nullopt},
      {"1:00:60", std::nullopt},
      {"1:0:00", std::nullopt},
      {"1:00:0", std::nullopt},
      {"001:00:00", std::nullopt},
      {":10:00", std::nullopt},
      {"1:00:00:00", std::nullopt},
      {"+1:00:00", std::nullopt},
      {"1:-1:00", std::nullopt},
      {"1h30m:00", std::nullopt},
      {"\xd9\xa1m", std::nullopt},  // an Arabic-Indic one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const std::optional<std::chrono::seconds> length = timerLengthOf(c.text);
    ASSERT_EQ(length.has_value(), c.seconds.has_value());
    if (length) {
      EXPECT_EQ(length->count(), *c.seconds);
    }
  }
}

TEST(ParseCommandLine, EveryColourByItsName) {
  // The palette's order: the default face's digits are light cyan.
  const std::vector<std::pair<std::string, int>> colours = {
      {"black", 0},      {"blue", 1},           {"green", 2},        {"cyan", 3},
      {"red", 4},        {"magenta", 5},        {"brown", 6},        {"light-grey", 7},
      {"dark-grey", 8},  {"light-blue", 9},     {"light-green", 10}, {"light-cyan", 11},
      {"light-red", 12}, {"light-magenta", 13}, {"yellow", 14},      {"white", 15},
  };
  for (const auto& [name, colour] : colours) {
    SCOPED_TRACE(name);
    const CommandLine parsed = parseCommandLine({"--colour", name});
    ASSERT_EQ(parsed.action, CommandAction::run) << parsed.error;
    EXPECT_EQ(parsed.options.digitColour, colour);
    EXPECT_EQ(faceOptionsFor(parsed.options).digitColour, colour);
  }
  EXPECT_EQ(faceOptionsFor(parseCommandLine({}).options).digitColour, 11);
}

TEST(ParseCommandLine, TheWorldClocksReachTheFaceInTheirOrder) {
  const CommandLine parsed =
      parseCommandLine({"--world", "Asia/Tokyo=Office", "--world", "America/New_York"});
  ASSERT_EQ(parsed.action, CommandAction::run) << parsed.error;
  const std::vector<WorldClock> expected = {{"Asia/Tokyo", "Office"},
                                            {"America/New_York", "New York"}};
  EXPECT_EQ(faceOptionsFor(parsed.options).worldClocks, expected);
  EXPECT_TRUE(faceOptionsFor(parseCommandLine({}).options).worldClocks.empty());
}

TEST(ZoneName, OnlyNamesOfTheDatabasesFormAreLookedFor) {
  struct Case {
    std::string name;
    bool wellFormed;
  };
  const std::vector<Case> cases = {
      {"Asia/Tokyo", true},
      {"America/Argentina/Buenos_Aires", true},
      {"Etc/GMT+5", true},
      {"Etc/GMT-14", true},
      {"UTC", true},
      {"right/Europe/Berlin", true},
      {"", false},
      {"/etc/localtime", false},
      {"../../etc/passwd", false},
      {"Europe/../../../etc/passwd", false},
      {"..", false},
      {"Asia/./Tokyo", false},
      {"Asia/Tokyo ", false},
      {"Asia\\Tokyo", false},
      {"Asia/\x1b[2J", false},
      {":Asia/Tokyo", false},
      {"Europe/Z\xc3\xbcrich", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(quotedForMessage(c.name));
    EXPECT_EQ(zoneNameWellFormed(c.name), c.wellFormed);
  }
}

TEST(QuotedForMessage, ShowsWhatCouldDriveTheTerminalInsteadOfSendingIt) {
  struct Case {
    const char* label;
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"plain", "plain", "'plain'"},
      {"empty", "", "''"},
      {"a quote stays", "it's", "'it's'"},
      {"a backslash is doubled", "a\\eb", "'a\\\\eb'"},
      {"a colour sequence", "\x1b[31mred", "'\\e[31mred'"},
      {"the lettered controls", "\a\b\t\n\v\f\r", "'\\a\\b\\t\\n\\v\\f\\r'"},
      {"other controls and DEL", "\x01\x1f\x7f", "'\\x01\\x1f\\x7f'"},
      {"a byte that is no UTF-8", "\xff", "'\\xff'"},
      {"two-byte UTF-8", "caf\xc3\xa9", "'caf\xc3\xa9'"},
      {"three-byte UTF-8", "\xe2\x82\xac", "'\xe2\x82\xac'"},
      {"four-byte UTF-8", "\xf0\x9f\x98\x80", "'\xf0\x9f\x98\x80'"},
      {"no-break space, the first after the C1 controls", "\xc2\xa0", "'\xc2\xa0'"},
      {"the C1 control CSI",
       "\xc2\x9b"
       "2J",
       "'\\xc2\\x9b2J'"},
      {"a character cut short", "\xe2\x82", "'\\xe2\\x82'"},
      {"an overlong slash", "\xc0\xaf", "'\\xc0\\xaf'"},
      {"a surrogate", "\xed\xa0\x80", "'\\xed\\xa0\\x80'"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "'\\xf4\\x90\\x80\\x80'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(quotedForMessage(c.text), c.shown);
  }
}
