// The real binary with a config file: where it is looked for and which one wins, the command line
// over it, and each way a file is refused (status 2, naming the file and the line), a FIFO
// included, which is never waited on. Through pipes, the clock's first word on the file is all
// there is to read: a zone the database lacks names its line, and a usable file lets the clock go
// on to look for its terminal. One face in tmux shows the file's options and the command line's
// together.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/big_digits.h"
#include "tests/support/clock_in_tmux.h"
#include "tests/support/programs.h"
#include "tests/support/sound_capture.h"

namespace {
namespace fs = std::filesystem;

const std::string noTerminal = "blockclock: standard input and output must be a terminal\n";

std::string unknownZoneAt(const std::string& where, const std::string& zone) {
  return "blockclock: " + where + ": unknown time zone '" + zone +
         "' (the names are those under /usr/share/zoneinfo)\n";
}

// A folder of the test's own, with a user's, a system's and another config file in it, gone
// with the object.
class ConfigFolders {
 public:
  ConfigFolders() : scratch_("config") {
    fs::create_directories(user() + "/blockclock");
    fs::create_directories(system() + "/blockclock");
  }
  ~ConfigFolders() {
    std::error_code ignored;
    fs::remove_all(scratch_.path(), ignored);
  }
  ConfigFolders(const ConfigFolders&) = delete;
  ConfigFolders& operator=(const ConfigFolders&) = delete;

  std::string root() const { return scratch_.path(); }
  std::string user() const { return root() + "/home/.config"; }
  std::string system() const { return root() + "/xdg"; }
  std::string userFile() const { return user() + "/blockclock/config"; }
  std::string systemFile() const { return system() + "/blockclock/config"; }

  static void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
  }

 private:
  ScratchFile scratch_;
};

struct FileCase {
  const char* label;
  // Sets the files up in the folders.
  std::function<void(const ConfigFolders&)> files;
  // The variables, with $ROOT for the folders' root, and the arguments.
  std::string variables;
  std::vector<std::string> arguments;
  int status;
  // The whole of standard error, with $ROOT for the folders' root.
  std::string err;
  bool asAnotherUser = false;  // run as nobody, whom a file of mode 000 keeps out even as root
};

std::string withRoot(std::string text, const std::string& root) {
  for (std::size_t at = text.find("$ROOT"); at != std::string::npos; at = text.find("$ROOT")) {
    text.replace(at, 5, root);
  }
  return text;
}

TEST(ConfigFile, PlacesPrecedenceAndEachWayAFileIsRefused) {
  const std::string xdg = "XDG_CONFIG_HOME=$ROOT/home/.config XDG_CONFIG_DIRS=$ROOT/xdg";
  const std::string userFile = "$ROOT/home/.config/blockclock/config";
  const std::string systemFile = "$ROOT/xdg/blockclock/config";
  const auto user = [](std::string text) {
    return [text](const ConfigFolders& folders) { ConfigFolders::write(folders.userFile(), text); };
  };
  const auto both = [](std::string userText, std::string systemText) {
    return [userText, systemText](const ConfigFolders& folders) {
      ConfigFolders::write(folders.userFile(), userText);
      ConfigFolders::write(folders.systemFile(), systemText);
    };
  };
  const auto none = [](const ConfigFolders&) {};
  const std::vector<FileCase> cases = {
      {"no file anywhere", none, xdg, {"--mute"}, 1, noTerminal},
      {"the user's file, by XDG_CONFIG_HOME",
       user("# mine\nmute\n\nzone = Mars/User\n"),
       xdg,
       {},
       2,
       unknownZoneAt(userFile + ":4", "Mars/User")},
      {"the user's file, under HOME when XDG_CONFIG_HOME is empty",
       user("zone = Mars/Home"),
       "XDG_CONFIG_HOME= HOME=$ROOT/home XDG_CONFIG_DIRS=$ROOT/xdg",
       {},
       2,
       unknownZoneAt(userFile + ":1", "Mars/Home")},
      {"the user's file, under HOME when XDG_CONFIG_HOME is not absolute",
       user("zone = Mars/Home"),
       "XDG_CONFIG_HOME=home/.config HOME=$ROOT/home XDG_CONFIG_DIRS=$ROOT/xdg",
       {},
       2,
       unknownZoneAt(userFile + ":1", "Mars/Home")},
      {"the system's, where the user has none",
       [](const ConfigFolders& folders) {
         ConfigFolders::write(folders.systemFile(), "zone = Mars/System");
       },
       xdg,
       {},
       2,
       unknownZoneAt(systemFile + ":1", "Mars/System")},
      {"the user's over the system's",
       both("zone = Mars/User", "zone = Mars/System"),
       xdg,
       {},
       2,
       unknownZoneAt(userFile + ":1", "Mars/User")},
      {"a usable file",
       user("mute\n24-hour\ncolour = yellow\nzone = Asia/Tokyo"),
       xdg,
       {},
       1,
       noTerminal},
      {"a world clock's unknown zone, on its line",
       user("mute\nworld = Mars/World=Base\n"),
       xdg,
       {},
       2,
       unknownZoneAt(userFile + ":2", "Mars/World")},
      {"the command line's zone over the file's",
       user("zone = Mars/User"),
       xdg,
       {"--zone", "Asia/Tokyo"},
       1,
       noTerminal},
      {"--config names another file",
       user("mute"),
       xdg,
       {"--config", "$ROOT/other"},
       2,
       "blockclock: $ROOT/other: no such config file\n"},
      {"--config reads that file instead",
       [](const ConfigFolders& folders) {
         ConfigFolders::write(folders.userFile(), "zone = Mars/User");
         ConfigFolders::write(folders.root() + "/other", "\nzone = Mars/Other");
       },
       xdg,
       {"--config=$ROOT/other"},
       2,
       unknownZoneAt("$ROOT/other:2", "Mars/Other")},
      {"--no-config reads none",
       both("zone = Mars/User", "zone = Mars/System"),
       xdg,
       {"--no-config", "--mute"},
       1,
       noTerminal},
      {"a bad value",
       user("24-hour\n\n  colour = mauve\n"),
       xdg,
       {},
       2,
       "blockclock: " + userFile +
           ":3: unknown colour 'mauve' (the colours are black, blue, green, cyan, red, magenta, "
           "brown, light-grey, dark-grey, light-blue, light-green, light-cyan, light-red, "
           "light-magenta, yellow, white)\n"},
      {"an unknown name",
       user("mute\nvolume = 11\n"),
       xdg,
       {},
       2,
       "blockclock: " + userFile + ":2: unknown option 'volume'\n"},
      {"a value where none is taken",
       user("date = today"),
       xdg,
       {},
       2,
       "blockclock: " + userFile + ":1: --date takes no value, but was given 'today'\n"},
      {"an option for the command line only",
       user("saver"),
       xdg,
       {},
       2,
       "blockclock: " + userFile + ":1: --saver is for the command line, not a config file\n"},
      {"options at odds in the file",
       user("timer = 25m\nstopwatch"),
       xdg,
       {},
       2,
       "blockclock: " + userFile + ":2: --timer and --stopwatch cannot be used together\n"},
      {"a bad range of quiet hours",
       user("quiet-hours = 22:00-25:00"),
       xdg,
       {},
       2,
       "blockclock: " + userFile +
           ":1: --quiet-hours takes two different times from 00:00 to 23:59, such as "
           "22:00-07:00, not '22:00-25:00'\n"},
      {"a directory",
       [](const ConfigFolders& folders) { fs::create_directory(folders.userFile()); },
       xdg,
       {},
       2,
       "blockclock: " + userFile + ": is a directory, not a file\n"},
      // Opened, a FIFO with no writer would hold the clock for good.
      {"a FIFO",
       [](const ConfigFolders& folders) { ASSERT_EQ(mkfifo(folders.userFile().c_str(), 0600), 0); },
       xdg,
       {},
       2,
       "blockclock: " + userFile + ": is a pipe, not a file\n"},
      {"a file larger than a config can be",
       user(std::string(70 * 1024, '#')),
       xdg,
       {},
       2,
       "blockclock: " + userFile + ": is larger than a config file can be (at most 64 KiB)\n"},
      {"a file that cannot be read",
       [](const ConfigFolders& folders) {
         ConfigFolders::write(folders.userFile(), "mute");
         fs::permissions(folders.userFile(), fs::perms::none);
       },
       xdg,
       {},
       2,
       "blockclock: " + userFile + ": Permission denied\n",
       true},
      // The command line is read first: its own mistakes come before the file's.
      {"a usage error on the command line",
       user("colour = mauve"),
       xdg,
       {"--bogus"},
       2,
       "blockclock: unknown option '--bogus'\n"},
      {"--help whatever the file says", user("colour = mauve"), xdg, {"--help"}, 0, ""},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.label);
    const ConfigFolders folders;
    c.files(folders);
    std::vector<std::string> argv = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "HOME"};
    if (c.asAnotherUser) {
      if (!programInstalled("setpriv") && geteuid() == 0) {
        continue;
      }
      if (geteuid() == 0) {
        // The folders are the test's own, under a temporary folder anyone may enter.
        argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
      }
    }
    std::string variables = withRoot(c.variables, folders.root());
    for (std::size_t start = 0; start < variables.size();) {
      const std::size_t end = std::min(variables.find(' ', start), variables.size());
      argv.push_back(variables.substr(start, end - start));
      start = end + 1;
    }
    argv.push_back(BLOCKCLOCK_BINARY);
    for (const std::string& argument : c.arguments) {
      argv.push_back(withRoot(argument, folders.root()));
    }
    const ProgramRun run = runProgram(argv);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 2 && c.err.rfind("blockclock: unknown option '--bogus'", 0) == 0) {
      EXPECT_EQ(run.err.rfind(c.err, 0), 0U) << run.err;  // the usage line follows
    } else {
      EXPECT_EQ(run.err, withRoot(c.err, folders.root()));
    }
  }
}

class ConfigFileOnFakeTime : public ClockOnFakeTimeTest {};

TEST_F(ConfigFileOnFakeTime, TheFilesOptionsShowWithTheCommandLinesOverThem) {
  const ConfigFolders folders;
  ConfigFolders::write(folders.userFile(), "24-hour\ncolour = yellow\nzone = Asia/Tokyo\n");
  TmuxSession session(80, 30,
                      paneAroundClock(clockInPane("XDG_CONFIG_HOME=" + shellQuote(folders.user()) +
                                                      " " + fakeTimeVariables(frozenMoment),
                                                  "--mute --colour light-red")));
  ASSERT_TRUE(session.started()) << session.startError();
  // The zone and the 24 hours from the file, the colour from the command line.
  EXPECT_TRUE(session.waitFor([&] {
    const Face grid = session.captureGrid();
    return grid.rowCharacters(1).rfind(" Time: 19:07:09 Asia/Tokyo", 0) == 0 &&
           sixDigitsOf(grid) == "19:07:09" && grid.rowColours(10).substr(13, 10) == "cccccccccc";
  })) << session.lastCapture();
}
}  // namespace
