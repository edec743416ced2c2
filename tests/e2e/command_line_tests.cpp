// The real binary started from a command line: what its arguments and its surroundings make it
// say and with which status, and what it does when its terminal is closed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/clock_command.h"
#include "tests/support/programs.h"
#include "tests/support/sound_capture.h"
#include "tests/support/tmux_session.h"

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string binary = BLOCKCLOCK_BINARY;
const std::string usageLine =
    "usage: blockclock [--mute] [--window | --terminal] [--fullscreen] [--font FILE]\n"
    "                  [--saver | --root] [--24-hour] [--date] [--zone AREA/CITY]\n"
    "                  [--world AREA/CITY[=LABEL]]...\n"
    "                  [--colour NAME] [--alarm HH:MM]\n"
    "                  [--timer DURATION | --stopwatch] [--quiet-hours HH:MM-HH:MM]\n"
    "                  [--config FILE | --no-config] [-h] [-V]\n";
const std::string helpStart =
    "^usage: blockclock \\[--mute\\] \\[--window \\| --terminal\\] "
    "\\[--fullscreen\\] \\[--font FILE\\]\n"
    " {18}\\[--saver \\| --root\\] \\[--24-hour\\] \\[--date\\] \\[--zone AREA/CITY\\]\n"
    " {18}\\[--world AREA/CITY\\[=LABEL\\]\\]\\.\\.\\.\n"
    " {18}\\[--colour NAME\\] \\[--alarm HH:MM\\]\n"
    " {18}\\[--timer DURATION \\| --stopwatch\\] \\[--quiet-hours HH:MM-HH:MM\\]\n"
    " {18}\\[--config FILE \\| --no-config\\] \\[-h\\] \\[-V\\]\n\n[^]+";
const std::string versionShown = R"(^blockclock \d+\.\d+\.\d+\nMIT License[^\n]*\n[^]*)";

// Where a case runs: with standard input from /dev/null and its output into pipes, or in a
// terminal (a tmux pane) with standard error into a file.
enum class Place { pipes, terminal };

struct MessageCase {
  const char* label;
  Place place;
  // A shell command; $CLOCK is the clock, run with a UTF-8 locale and TERM=tmux-256color.
  std::string command;
  int status;
  // Through pipes, a pattern for all of standard output; in a terminal, a text the pane shows
  // before `keys` are sent (none to wait for when empty).
  std::string out;
  std::string err;  // all of standard error
  std::vector<std::string> keys = {};
  // UndefinedBehaviorSanitizer checks a new dynamic type with the help of a pipe, which a process
  // out of descriptors cannot make: it would report a fault that is not there.
  bool notUnderSanitizers = false;
};

#ifdef __SANITIZE_ADDRESS__
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

std::string clockVariables() {
  return "LC_ALL=C.UTF-8 LANG=C.UTF-8 TERM=tmux-256color CLOCK=" + shellQuote(binary) +
         " ASAN_OPTIONS=" + shellQuote(sanitizerOptions());
}

ProgramRun runThroughPipes(const MessageCase& c) {
  return runProgram({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "sh", "-c",
                     "export " + clockVariables() + "; " + c.command});
}

ProgramRun runInTerminal(const MessageCase& c) {
  ProgramRun run;
  const ScratchFile err("message_err.txt");
  TmuxSession session(80, 30,
                      "unset DISPLAY WAYLAND_DISPLAY; export " + clockVariables() + "; ( " +
                          c.command + " ) 2>" + shellQuote(err.path()) +
                          "; echo EXIT=$?; exec sleep 60");
  if (!session.started()) {
    run.err = session.startError();
    return run;
  }
  if (!c.out.empty()) {
    if (!session.waitForText(c.out)) {
      run.out = session.capturePlain();
      return run;
    }
    run.out = c.out;
    // One at a time: Esc and a letter in one write would read as Alt and the letter.
    for (const std::string& key : c.keys) {
      session.sendKeys({key});
      std::this_thread::sleep_for(300ms);
    }
  }
  if (session.waitForText("EXIT=", 10s)) {
    const std::string shown = session.capturePlain();
    run.status = std::stoi(shown.substr(shown.rfind("EXIT=") + 5));
  }
  std::ifstream in(err.path());
  run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}
}  // namespace

TEST(ClockMessages, ArgumentsAndConditionsToStatusAndOutput) {
  const std::string notAFont = std::string(BLOCKCLOCK_TEST_DATA) + "/faces/000000.txt";
  // A zone database whose Asia/Tokyo is the header of the real one and no more.
  const ScratchFile zones("zones");
  const std::string cutZone = "mkdir -p " + shellQuote(zones.path() + "/Asia") +
                              " && head -c 60 /usr/share/zoneinfo/Asia/Tokyo >" +
                              shellQuote(zones.path() + "/Asia/Tokyo") +
                              " && TZDIR=" + shellQuote(zones.path());
  const std::vector<MessageCase> cases = {
      {"help", Place::pipes, "$CLOCK --help", 0, helpStart, ""},
      {"help, short", Place::pipes, "$CLOCK -h", 0, helpStart, ""},
      {"help, shortened", Place::pipes, "$CLOCK --mute --he", 0, helpStart, ""},
      {"version", Place::pipes, "$CLOCK --version", 0, versionShown, ""},
      {"version, short", Place::pipes, "$CLOCK -V", 0, versionShown, ""},
      {"help into a full disk", Place::pipes, "$CLOCK --help >/dev/full", 1, "",
       "blockclock: cannot write to standard output: No space left on device\n"},
      {"version into a full disk", Place::pipes, "$CLOCK --version >/dev/full", 1, "",
       "blockclock: cannot write to standard output: No space left on device\n"},
      {"help with standard output closed", Place::pipes, "$CLOCK --help >&-", 1, "",
       "blockclock: cannot write to standard output: Bad file descriptor\n"},
      {"unknown option", Place::pipes, "$CLOCK --bogus", 2, "",
       "blockclock: unknown option '--bogus'\n" + usageLine},
      {"unknown short option", Place::pipes, "$CLOCK -m", 2, "",
       "blockclock: unknown option '-m'\n" + usageLine},
      {"ambiguous option", Place::pipes, "$CLOCK --f", 2, "",
       "blockclock: ambiguous option '--f' (--fullscreen or --font)\n" + usageLine},
      {"a value for an option without one", Place::pipes, "$CLOCK --mute=yes", 2, "",
       "blockclock: --mute takes no value, but was given '--mute=yes'\n" + usageLine},
      {"--font without its file", Place::pipes, "$CLOCK --font", 2, "",
       "blockclock: --font needs a file name\n" + usageLine},
      {"an operand", Place::pipes, "$CLOCK --mute now", 2, "",
       "blockclock: unexpected argument 'now'\n" + usageLine},
      {"-- ends the options", Place::pipes, "$CLOCK -- --help", 2, "",
       "blockclock: unexpected argument '--help'\n" + usageLine},
      {"window and terminal at once", Place::pipes, "$CLOCK --window --terminal", 2, "",
       "blockclock: --window and --terminal cannot be used together\n" + usageLine},
      // The options of the face: what their values must be.
      {"an unknown colour", Place::pipes, "$CLOCK --colour purple", 2, "",
       "blockclock: unknown colour 'purple' (the colours are black, blue, green, cyan, red, "
       "magenta, brown, light-grey, dark-grey, light-blue, light-green, light-cyan, light-red, "
       "light-magenta, yellow, white)\n" +
           usageLine},
      {"an alarm past the day", Place::pipes, "$CLOCK --alarm 24:00", 2, "",
       "blockclock: --alarm takes a time from 00:00 to 23:59, not '24:00'\n" + usageLine},
      {"a timer that cannot be read", Place::pipes, "$CLOCK --timer 1h30", 2, "",
       "blockclock: --timer takes a duration from 1s to 99:59:59, such as 90s, 25m, 1h30m or "
       "01:30:00, not '1h30'\n" +
           usageLine},
      {"a timer of 100 hours", Place::pipes, "$CLOCK --timer 100:00:00", 2, "",
       "blockclock: --timer takes a duration from 1s to 99:59:59, such as 90s, 25m, 1h30m or "
       "01:30:00, not '100:00:00'\n" +
           usageLine},
      {"a timer and a stopwatch", Place::pipes, "$CLOCK --stopwatch --timer 5m", 2, "",
       "blockclock: --timer and --stopwatch cannot be used together\n" + usageLine},
      {"--zone without its name", Place::pipes, "$CLOCK --zone", 2, "",
       "blockclock: --zone needs a time zone name, such as Asia/Tokyo\n" + usageLine},
      // A zone the database lacks is said in one line, whatever the name holds, and nothing
      // outside the database is taken for a zone.
      {"an unknown zone", Place::pipes, "$CLOCK --zone Mars/Olympus", 2, "",
       "blockclock: unknown time zone 'Mars/Olympus' (the names are those under "
       "/usr/share/zoneinfo)\n"},
      {"a zone that climbs out of the database", Place::pipes, "$CLOCK --zone ../../etc/passwd", 2,
       "",
       "blockclock: unknown time zone '../../etc/passwd' (the names are those under "
       "/usr/share/zoneinfo)\n"},
      {"a zone by its whole path", Place::pipes, "$CLOCK --zone /usr/share/zoneinfo/UTC", 2, "",
       "blockclock: unknown time zone '/usr/share/zoneinfo/UTC' (the names are those under "
       "/usr/share/zoneinfo)\n"},
      {"a folder of the database", Place::pipes, "$CLOCK --zone Europe", 2, "",
       "blockclock: unknown time zone 'Europe' (the names are those under "
       "/usr/share/zoneinfo)\n"},
      {"a zone name holding an escape sequence", Place::pipes,
       "$CLOCK --zone \"$(printf 'Asia/\\033[2J')\"", 2, "",
       "blockclock: unknown time zone 'Asia/\\e[2J' (the names are those under "
       "/usr/share/zoneinfo)\n"},
      {"a zone database of one's own", Place::pipes, "TZDIR=/nonexistent $CLOCK --zone Asia/Tokyo",
       2, "",
       "blockclock: unknown time zone 'Asia/Tokyo' (the names are those under /nonexistent)\n"},
      {"a zone file cut short", Place::pipes, cutZone + " $CLOCK --zone Asia/Tokyo", 2, "",
       "blockclock: unknown time zone 'Asia/Tokyo' (the names are those under " + zones.path() +
           ")\n"},
      // Every value is looked at, not only the one that holds.
      {"an unknown zone before a known one", Place::pipes,
       "$CLOCK --zone Nowhere/Land --zone Asia/Tokyo", 2, "",
       "blockclock: unknown time zone 'Nowhere/Land' (the names are those under "
       "/usr/share/zoneinfo)\n"},
      {"a zone that climbs out before a known one", Place::pipes,
       "$CLOCK --zone=../../etc/passwd --zone Asia/Tokyo --zone UTC", 2, "",
       "blockclock: unknown time zone '../../etc/passwd' (the names are those under "
       "/usr/share/zoneinfo)\n"},
      // A known zone passes, and the clock goes on to look for its terminal; so does a colour
      // spelled as ls and grep spell it.
      {"--color and gray", Place::pipes, "$CLOCK --mute --color light-gray", 1, "",
       "blockclock: standard input and output must be a terminal\n"},
      {"a known zone", Place::pipes, "$CLOCK --mute --zone Asia/Tokyo", 1, "",
       "blockclock: standard input and output must be a terminal\n"},
      // A world clock's zones are looked for as --zone's, each before anything opens; four at
      // most.
      {"an unknown world clock's zone", Place::pipes,
       "$CLOCK --world America/New_York --world Mars/Olympus=Base", 2, "",
       "blockclock: unknown time zone 'Mars/Olympus' (the names are those under "
       "/usr/share/zoneinfo)\n"},
      {"a world clock's zone that climbs out of the database", Place::pipes,
       "$CLOCK --world ../../etc/passwd", 2, "",
       "blockclock: unknown time zone '../../etc/passwd' (the names are those under "
       "/usr/share/zoneinfo)\n"},
      {"a fifth world clock", Place::pipes,
       "$CLOCK --world UTC --world UTC --world UTC --world UTC --world UTC", 2, "",
       "blockclock: --world is taken at most 4 times: the face has room for that many lines\n" +
           usageLine},
      {"four known world clocks", Place::pipes,
       "$CLOCK --mute --world UTC --world Asia/Tokyo --world Europe/London --world "
       "America/New_York=NY",
       1, "", "blockclock: standard input and output must be a terminal\n"},
      // A font that cannot be used is said before anything opens: here no display is there, and
      // that is not what it says.
      {"--font with a missing file", Place::pipes,
       "$CLOCK --window --mute --font /nonexistent/vga.psf", 1, "",
       "blockclock: cannot open '/nonexistent/vga.psf': No such file or directory\n"},
      {"--font with a missing file before another", Place::pipes,
       "$CLOCK --window --mute --font /nonexistent/vga.psf --font " + shellQuote(notAFont), 1, "",
       "blockclock: cannot open '/nonexistent/vga.psf': No such file or directory\n"},
      {"--font with a file that is no font", Place::pipes,
       "$CLOCK --window --mute --font " + shellQuote(notAFont), 1, "",
       "blockclock: '" + notAFont + "': not a PSF font (bad magic number)\n"},
      {"a title-setting sequence as an argument", Place::pipes,
       "$CLOCK \"$(printf '\\033]0;owned\\007')\"", 2, "",
       "blockclock: unexpected argument '\\e]0;owned\\a'\n" + usageLine},
      {"an option with a screen-clearing sequence and a stray byte", Place::pipes,
       "$CLOCK \"--$(printf '\\033[2J\\377')\"", 2, "",
       "blockclock: unknown option '--\\e[2J\\xff'\n" + usageLine},
      {"no terminal and no display", Place::pipes, "$CLOCK --mute", 1, "",
       "blockclock: standard input and output must be a terminal\n"},
      {"out of file descriptors",
       Place::terminal,
       "ulimit -n 4; exec $CLOCK --mute",
       1,
       "",
       "blockclock: out of file descriptors (the limit of open files is too low)\n",
       {},
       true},
      // The clock blocks its signals to read them from a descriptor: without one it could be
      // neither ended nor resized, and it does not start.
      {"no descriptor for the signals", Place::terminal,
       "LD_PRELOAD=" + shellQuote(BLOCKCLOCK_NO_SIGNALFD) + " exec $CLOCK --mute", 1, "",
       "blockclock: cannot watch for signals: Cannot allocate memory\n"},
      {"LINES too large", Place::terminal, "LINES=100000 exec $CLOCK --mute", 1, "",
       "blockclock: cannot use a terminal of 80x100000 (from LINES): at most 32767 columns and "
       "rows\n"},
      {"COLUMNS too large", Place::terminal, "COLUMNS=100000 exec $CLOCK --mute", 1, "",
       "blockclock: cannot use a terminal of 100000x30 (from COLUMNS): at most 32767 columns and "
       "rows\n"},
      {"a terminal type without a description", Place::terminal,
       "TERM=no-such-terminal exec $CLOCK --mute", 1, "",
       "blockclock: unknown terminal type 'no-such-terminal' (TERM): no terminfo entry for it\n"},
      {"a terminal type holding an escape sequence", Place::terminal,
       "TERM=\"$(printf 'x\\033[31m')\" exec $CLOCK --mute", 1, "",
       "blockclock: unknown terminal type 'x\\e[31m' (TERM): no terminfo entry for it\n"},
      {"a dumb terminal", Place::terminal, "TERM=dumb exec $CLOCK --mute", 1, "",
       "blockclock: this terminal cannot show the clock (TERM is unset or dumb)\n"},
      {"a 0x0 terminal, left by Esc and Y",
       Place::terminal,
       "stty rows 0 cols 0; exec $CLOCK --mute",
       0,
       "blockclock needs 80x22; this terminal is 0x0",
       "",
       {"Escape", "y"}},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.label);
    if ((c.place == Place::terminal && !whyNoPane(false).empty()) ||
        (sanitized && c.notUnderSanitizers)) {
      continue;  // tmux is missing, or the case cannot be told apart from a sanitizer's report
    }
    const ProgramRun run = c.place == Place::pipes ? runThroughPipes(c) : runInTerminal(c);
    EXPECT_EQ(run.status, c.status);
    if (c.place == Place::pipes) {
      EXPECT_TRUE(std::regex_match(run.out, std::regex(c.out))) << run.out;
    } else {
      EXPECT_EQ(run.out, c.out);
    }
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(ClockCommandLine, HelpNamesEveryOptionKeyVariableAndStatus) {
  const ProgramRun run = runProgram({binary, "--help"});
  ASSERT_EQ(run.status, 0);
  for (const char* named : {"--mute",
                            "--window",
                            "--terminal",
                            "--fullscreen",
                            "--font FILE",
                            "--24-hour",
                            "--date",
                            "--zone AREA/CITY",
                            "--world AREA/CITY[=LABEL]",
                            "--colour NAME",
                            "light-magenta",
                            "--alarm HH:MM",
                            "--timer DURATION",
                            "--stopwatch",
                            "Space          with --timer or --stopwatch",
                            "R              with --timer or --stopwatch",
                            "LC_TIME",
                            "TZDIR",
                            "-h, --help",
                            "-V, --version",
                            " -- ends",
                            "Esc",
                            " Y ",
                            " N ",
                            "closing it acts as Esc",
                            "Ctrl+L         repaints the terminal",
                            "F11, Alt+Enter",
                            "TZ=",
                            "TERM",
                            "NO_COLOR",
                            "DISPLAY",
                            "WAYLAND_DISPLAY",
                            "SDL_AUDIODRIVER",
                            "0      after Y",
                            "1      an error, or the terminal was lost",
                            "2      a usage error, an unknown time zone, or a config file refused",
                            "--quiet-hours HH:MM-HH:MM",
                            "--config FILE",
                            "--no-config",
                            "~/.config/blockclock/config",
                            "/etc/xdg/blockclock/config",
                            "128+n  after signal n",
                            "needs 80x30 for the full face and works from 80x22"}) {
    EXPECT_NE(run.out.find(named), std::string::npos) << "the help does not name " << named;
  }
}

TEST(ClockCommandLine, EveryLineOfTheHelpFitsAnEightyColumnTerminal) {
  const ProgramRun run = runProgram({binary, "--help"});
  ASSERT_EQ(run.status, 0);
  std::istringstream lines(run.out);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    // The help is ASCII: a byte is a column. The 80th would leave the cursor at the edge, where
    // some terminals wrap.
    EXPECT_LE(line.size(), 79U) << "line " << number << ": " << line;
    EXPECT_EQ(line.find('\t'), std::string::npos) << "line " << number << ": " << line;
  }
  EXPECT_GT(number, 40);
}

TEST(ClockTerminalGone, ClosedTerminalEndsItWithStatusOne) {
  // A terminal of our own that is not the clock's controlling terminal, so closing it sends no
  // hangup: the clock sees only its input end.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  char slaveName[128];
  ASSERT_EQ(ptsname_r(master, slaveName, sizeof slaveName), 0);
  const winsize size{30, 80, 0, 0};
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();
    const int slave = open(slaveName, O_RDWR | O_NOCTTY);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execlp("env", "env", "LC_ALL=C.UTF-8", "TERM=xterm-256color", binary.c_str(), "--mute",
           static_cast<char*>(nullptr));
    _exit(127);
  }

  // Read what it draws (it would block on a full terminal otherwise) until the Time line shows.
  std::string shown;
  const Clock::time_point deadline = Clock::now() + defaultWait;
  while (shown.find("Time:") == std::string::npos && Clock::now() < deadline) {
    pollfd readable{master, POLLIN, 0};
    if (poll(&readable, 1, 20) > 0) {
      char buffer[4096];
      const ssize_t count = read(master, buffer, sizeof buffer);
      if (count <= 0) {
        break;
      }
      shown.append(buffer, static_cast<std::size_t>(count));
    }
  }
  EXPECT_NE(shown.find("Time:"), std::string::npos) << "the clock drew no Time line";
  close(master);

  int status = 0;
  pid_t ended = 0;
  const Clock::time_point endBy = Clock::now() + std::chrono::seconds(2);
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < endBy) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended != child) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the clock still ran 2 s after its terminal was closed";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
}
