// The config file: where it is looked for, its lines read as options, and the command line over
// it. The quiet hours' minutes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/config_file.h"
#include "display/quiet_hours.h"
#include "display/time_reading.h"

namespace {
// The tests hand the config text over as strings, so this path is needed just as the name at the
// head of an expected error, as in "<path>:3: unknown colour".
const char* const path = "/home/ann/.config/blockclock/config";

TEST(ConfigFilePlaces, TheUsersBeforeTheSystemsByTheXdgRules) {
  struct Case {
    const char* label;
    // Null stands for an unset variable and "" for one set to nothing. Both, like the relative
    // "cfg", are passed over, and the place under HOME's .config is expected instead.
    const char* configHome;
    const char* home;
    // A colon-separated list. Unset or empty, it gives way to /etc/xdg. From
    // "/opt/xdg:rel::/etc/x" the relative "rel" and the empty entry between the two colons drop
    // out, which leaves two places in the order written.
    const char* configDirs;
    // The vectors are compared whole, so the order counts: the user's place comes first, then the
    // system's. Without a usable XDG_CONFIG_HOME or HOME there is no user's place at all, not an
    // empty or relative one.
    std::vector<std::string> places;
  };
  const std::vector<Case> cases = {
      {"nothing set but HOME",
       nullptr,
       "/home/ann",
       nullptr,
       {"/home/ann/.config/blockclock/config", "/etc/xdg/blockclock/config"}},
      {"XDG_CONFIG_HOME",
       "/cfg",
       "/home/ann",
       nullptr,
       {"/cfg/blockclock/config", "/etc/xdg/blockclock/config"}},
      {"XDG_CONFIG_HOME empty",
       "",
       "/home/ann",
       "",
       {"/home/ann/.config/blockclock/config", "/etc/xdg/blockclock/config"}},
      {"XDG_CONFIG_HOME not absolute",
       "cfg",
       "/home/ann",
       nullptr,
       {"/home/ann/.config/blockclock/config", "/etc/xdg/blockclock/config"}},
      {"no HOME either", nullptr, nullptr, nullptr, {"/etc/xdg/blockclock/config"}},
      {"XDG_CONFIG_DIRS, a relative one left out",
       nullptr,
       "/home/ann",
       "/opt/xdg:rel::/etc/x",
       {"/home/ann/.config/blockclock/config", "/opt/xdg/blockclock/config",
        "/etc/x/blockclock/config"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(configFilePlaces(c.configHome, c.home, c.configDirs), c.places);
  }
}

TEST(ConfigFileLines, OneOptionALineThroughTheCommandLinesParse) {
  // The tail of the error for an unknown colour, kept apart from its case because of its length.
  // It spells out each colour name in order, so a colour added, renamed or moved in the parser has
  // to be changed here too.
  const std::string colours =
      "(the colours are black, blue, green, cyan, red, magenta, brown, light-grey, dark-grey, "
      "light-blue, light-green, light-cyan, light-red, light-magenta, yellow, white)";
  struct Case {
    const char* label;
    // A std::string and not a const char*, because one case holds a NUL byte: that text is built
    // with an explicit length, as a plain literal would be cut off at the NUL.
    std::string text;
    // Each line read comes out in the command line's form, so "  alarm =  07:30  \r" becomes
    // "--alarm=07:30". One refused line empties the whole list: the good "24-hour" before a bad
    // colour is not kept.
    std::vector<std::string> arguments;  // when read
    std::string error;                   // when refused
  };
  // Some near pairs fix the syntax. A # begins a comment after a space but belongs to the value in
  // "my#1.psf". "date =" gives an empty value and is refused, while plain "date" is a flag. "col"
  // is unknown here, although the command line takes "--col" for the same option.
  const std::vector<Case> cases = {
      {"empty", "", {}, ""},
      {"comments and blank lines", "# mine\n\n   \t\n  # indented\n", {}, ""},
      {"flags and values",
       "24-hour\ncolour = yellow\nzone=Asia/Tokyo\n  alarm =  07:30  \r\nquiet-hours = "
       "22:00-07:00",
       {"--24-hour", "--colour=yellow", "--zone=Asia/Tokyo", "--alarm=07:30",
        "--quiet-hours=22:00-07:00"},
       ""},
      {"a comment after a value, a # inside one",
       "font = my#1.psf # the font\ndate # too",
       {"--font=my#1.psf", "--date"},
       ""},
      {"a bad value",
       "24-hour\n\n colour = mauve\n",
       {},
       std::string(path) + ":3: unknown colour 'mauve' " + colours},
      {"an unknown name",
       "mute\ncolor-me = red",
       {},
       std::string(path) + ":2: unknown option 'color-me'"},
      {"a shortened name", "col = red", {}, std::string(path) + ":1: unknown option 'col'"},
      {"written with dashes", "--mute", {}, std::string(path) + ":1: unknown option '--mute'"},
      {"a value where none is taken",
       "date = yes",
       {},
       std::string(path) + ":1: --date takes no value, but was given 'yes'"},
      {"an empty value where none is taken",
       "date =",
       {},
       std::string(path) + ":1: --date takes no value, but was given ''"},
      {"no value where one is needed",
       "zone",
       {},
       std::string(path) + ":1: --zone needs a time zone name, such as Asia/Tokyo"},
      {"an empty value",
       "timer = ",
       {},
       std::string(path) + ":1: --timer needs a duration, such as 25m"},
      {"a bad range",
       "quiet-hours = 22:00",
       {},
       std::string(path) +
           ":1: --quiet-hours takes two different times from 00:00 to 23:59, such as "
           "22:00-07:00, not '22:00'"},
      {"an option for the command line only",
       "mute\nroot",
       {},
       std::string(path) + ":2: --root is for the command line, not a config file"},
      {"help",
       "help",
       {},
       std::string(path) + ":1: --help is for the command line, not a config file"},
      {"config itself",
       "config = /etc/other",
       {},
       std::string(path) + ":1: --config is for the command line, not a config file"},
      {"a NUL byte",
       std::string("mute\nzone = Asia/Tokyo\0junk", 26),
       {},
       std::string(path) + ":2: a NUL byte, which no option holds"},
      {"an escape sequence, quoted",
       "\x1b[2J",
       {},
       std::string(path) + ":1: unknown option '\\e[2J'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ConfigLines read = readConfigLines(c.text, path);
    EXPECT_EQ(read.error, c.error);
    std::vector<std::string> arguments;
    // Just the text of each argument is compared here; the tests below pass the ConfigArgument
    // objects on whole to withConfigFile.
    for (const ConfigArgument& line : read.arguments) {
      arguments.push_back(line.argument);
    }
    EXPECT_EQ(arguments, c.arguments);
  }
}

TEST(ConfigFileLines, TheCommandLineWinsOptionByOption) {
  struct Case {
    const char* label;
    std::string file;
    std::vector<std::string> commandLine;
    std::string error;  // empty when it runs
    // From here on the fields have the values expected when nothing sets them, so a case lists
    // them only as far as the last that differs. They are filled by position: a new field put in
    // between would shift the values of the cases after it.
    std::string zone = {};
    int colour = 11;
    bool twentyFourHour = false;
    bool window = false;
    bool terminal = false;
    bool timer = false;
    bool stopwatch = false;
    bool alarm = false;
  };
  const std::vector<Case> cases = {
      {"the file alone",
       "zone = Asia/Tokyo\ncolour = yellow\n24-hour",
       {},
       "",
       "Asia/Tokyo",
       14,
       true},
      {"the command line's value",
       "zone = Asia/Tokyo\ncolour = yellow",
       {"--col", "red", "--24-hour"},
       "",
       "Asia/Tokyo",
       4,
       true},
      {"the file's last of two", "colour = yellow\ncolour = white", {}, "", "", 15},
      {"--terminal over the file's window",
       "window",
       {"--terminal"},
       "",
       "",
       11,
       false,
       false,
       true},
      {"--stopwatch over the file's timer",
       "timer = 25m",
       {"--stopwatch"},
       "",
       "",
       11,
       false,
       false,
       false,
       false,
       true},
      {"the hack's --root leaves out the file's alarm and timer",
       "alarm = 07:30\n24-hour",
       {"-root"},
       "",
       "",
       11,
       true},
      {"the file at odds with itself",
       "mute\ntimer = 25m\nzone = UTC\nstopwatch",
       {},
       std::string(path) + ":4: --timer and --stopwatch cannot be used together"},
      {"the file's first line to be at odds names it, whatever the command line says",
       "window\nterminal\ntimer = 5m",
       {"--stopwatch"},
       std::string(path) + ":2: --window and --terminal cannot be used together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ConfigLines read = readConfigLines(c.file, path);
    // Options that exclude each other still pass this step, since each line is judged by itself.
    // It is withConfigFile that refuses "window" followed by "terminal".
    ASSERT_EQ(read.error, "");
    const CommandLine configured = withConfigFile(c.commandLine, read.arguments, path);
    EXPECT_EQ(configured.error, c.error);
    if (!c.error.empty()) {
      EXPECT_EQ(configured.action, CommandAction::usageError);
      // A refused command line has no options worth comparing, so the case ends with its error and
      // action.
      continue;
    }
    ASSERT_EQ(configured.action, CommandAction::run);
    const ClockOptions& options = configured.options;
    EXPECT_EQ(options.zone, c.zone);
    EXPECT_EQ(options.digitColour, c.colour);
    EXPECT_EQ(options.twentyFourHour, c.twentyFourHour);
    EXPECT_EQ(options.window, c.window);
    EXPECT_EQ(options.terminal, c.terminal);
    // For the timer and the alarm only their presence is checked, not the duration or the time.
    EXPECT_EQ(options.timer.has_value(), c.timer);
    EXPECT_EQ(options.stopwatch, c.stopwatch);
    EXPECT_EQ(options.alarm.has_value(), c.alarm);
  }
}

// The options that add up and those that are looked up, which the command line's own values
// replace whole: every world clock of the file, but none beside the command line's; no zone or
// colour of the file's to look up under the command line's, whichever spelling either uses.
TEST(ConfigFileLines, TheCommandLinesOptionReplacesAllOfTheFilesLinesOfIt) {
  struct Case {
    const char* label;
    std::string file;
    std::vector<std::string> commandLine;
    // The file's lines add up in their order. A label after the second "=" is used as given;
    // without one it comes from the zone's last part, so America/New_York shows as "New York".
    std::vector<WorldClock> world;
    // The names given by zone options, still unresolved: "Mars/File" gets this far without an
    // error. Under "--zone Asia/Tokyo" it has to be gone from the list, not merely outranked.
    // World clocks add nothing to it.
    std::vector<std::string> zones;
    // Both spellings are one option: the file's "color = white" would give 15, and "--colour red"
    // replaces it with 4.
    int colour = 11;
  };
  const std::vector<Case> cases = {
      {"the file's world clocks, each",
       "world = Asia/Tokyo=Office\nmute\nworld = America/New_York",
       {},
       {{"Asia/Tokyo", "Office"}, {"America/New_York", "New York"}},
       {}},
      {"the command line's world clock instead of the file's",
       "world = Asia/Tokyo=Office\nworld = America/New_York",
       {"--wo", "UTC"},
       {{"UTC", "UTC"}},
       {}},
      {"the command line's zone only",
       "zone = Mars/File",
       {"--zone", "Asia/Tokyo"},
       {},
       {"Asia/Tokyo"}},
      {"the file's zone when the command line has none",
       "zone = Mars/File",
       {"--mute"},
       {},
       {"Mars/File"}},
      {"--colour over the file's color", "color = white", {"--colour", "red"}, {}, {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ConfigLines read = readConfigLines(c.file, path);
    ASSERT_EQ(read.error, "");
    const CommandLine configured = withConfigFile(c.commandLine, read.arguments, path);
    ASSERT_EQ(configured.action, CommandAction::run) << configured.error;
    EXPECT_EQ(configured.options.worldClocks, c.world);
    EXPECT_EQ(configured.options.zonesGiven, c.zones);
    EXPECT_EQ(configured.options.digitColour, c.colour);
  }
}

TEST(QuietHours, FromTheStartUpToTheEndAcrossMidnightToo) {
  struct Case {
    // Start and end are minutes since midnight, the start included and the end not.
    QuietHours quiet;
    const char* time;
    bool quietThen;
  };
  // 1320 to 420: a start later than the end means the span runs over midnight. So 22:00:00 and
  // 06:59:59 are quiet, 07:00:00 is not.
  constexpr QuietHours night{22 * 60, 7 * 60};
  // 810 to 900, within one day: here midnight has to be outside, which a test for the wrapped span
  // alone would get wrong.
  constexpr QuietHours afternoon{13 * 60 + 30, 15 * 60};
  const std::vector<Case> cases = {
      {night, "21:59:59", false},    {night, "22:00:00", true},      {night, "23:59:59", true},
      {night, "00:00:00", true},     {night, "06:59:59", true},      {night, "07:00:00", false},
      {night, "12:00:00", false},    {afternoon, "13:00:00", false}, {afternoon, "13:30:00", true},
      {afternoon, "14:00:00", true}, {afternoon, "15:00:00", false}, {afternoon, "00:00:00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.quiet.start) + "-" + std::to_string(c.quiet.end) + " at " +
                 c.time);
    EXPECT_EQ(quietAt(c.quiet, decomposeTime(c.time)), c.quietThen);
  }
  // With no quiet hours set nothing is quiet, not even an hour that the night span above covers.
  EXPECT_FALSE(quietAt(std::nullopt, decomposeTime("23:00:00")));
}
}  // namespace
