// The clock as an X screensaver's hack (--root): drawn into the window XSCREENSAVER_WINDOW names
// or into the root window, at that window's size and following it, walking across the black,
// holding neither the keyboard nor the pointer; a clear line for a bad window; and run by the
// real xscreensaver daemon, silent across the hour and gone when the daemon is done with it.

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "picture/console_picture.h"
#include "picture/vga_glyphs.h"
#include "tests/support/clock_command.h"
#include "tests/support/face.h"
#include "tests/support/processes.h"
#include "tests/support/programs.h"
#include "tests/support/virtual_display.h"
#include "tests/support/window_clock.h"
#include "tests/support/x_client.h"

using namespace std::chrono_literals;

namespace {
using Clock = std::chrono::steady_clock;

std::string hexadecimal(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lX", id);
  return text;
}

WindowRun onRoot(std::vector<std::pair<std::string, std::string>> environment = {}) {
  WindowRun run;
  run.arguments = {"--root"};
  run.environment = std::move(environment);
  return run;
}
// A face as the hack shows it: the daemon owns the keys, so no caption says how to leave.
std::string hackFace(const std::string& name) {
  return withRow(goldenFace(name), 19, "", std::string(80, '.'));
}
}  // namespace

// A window of the test's own, as a daemon makes one, at 17:45 (the walk's minute 1065): at
// 720x540 the picture once, at 80,0; made 1500x1050, twice, at 200,60; made 1366x768, as a
// laptop's screen, filled but for a step of the walk (990x743, at 8,10 in steps of 24).
// Meanwhile another client can grab the keyboard and the pointer; SIGTERM ends the clock at once.
TEST(Screensaver, DrawsIntoTheNamedWindowAndFollowsItsSize) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const VirtualDisplay display("1600x1200x24");
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  XClient daemon(display.name());
  ASSERT_TRUE(daemon.connected());
  const unsigned long window = daemon.createWindow(0, 0, 720, 540);
  ASSERT_NE(window, 0ul);
  WindowClock clock(display.name(), "2024-03-05 17:45:37",
                    onRoot({{"XSCREENSAVER_WINDOW", hexadecimal(window)}}));
  const TextConsole golden = consoleOfFace(hackFace("174537"));
  EXPECT_EQ(
      waitForPicture(display.name(), renderConsole(golden, vgaPalette, vgaGlyphs(), 1), 80, 0), "");
  EXPECT_TRUE(daemon.canGrabKeyboardAndPointer());

  ASSERT_TRUE(daemon.resizeWindow(window, 1500, 1050));
  EXPECT_EQ(
      waitForPicture(display.name(), renderConsole(golden, vgaPalette, vgaGlyphs(), 2), 200, 60),
      "");
  EXPECT_TRUE(daemon.canGrabKeyboardAndPointer());

  ASSERT_TRUE(daemon.resizeWindow(window, 1366, 768));
  const std::optional<PictureBox> box = waitForPictureWidth(display.name(), 990, 683);
  ASSERT_TRUE(box) << "no rules on the screen";
  EXPECT_NEAR(box->width, 990, 1.0);
  EXPECT_NEAR(box->height, 742.5, 1.5);
  EXPECT_NEAR(box->left, 8, 1.0);
  EXPECT_NEAR(box->top, 10, 1.5);

  kill(clock.pid(), SIGTERM);
  EXPECT_EQ(clock.waitForEnd(2s), 128 + SIGTERM);
}

// With no window named the picture goes on the root window: 1920x1080, twice, at 480,0 at 17:45.
TEST(Screensaver, DrawsOnTheRootWindowWhenNoneIsNamed) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const VirtualDisplay display("1920x1080x24");
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  WindowClock clock(display.name(), "2024-03-05 17:45:37", onRoot());
  const TextConsole golden = consoleOfFace(hackFace("174537"));
  EXPECT_EQ(
      waitForPicture(display.name(), renderConsole(golden, vgaPalette, vgaGlyphs(), 2), 480, 0),
      "");
}

// The daemon's helper that started the hack may end without stopping it: the hack ends then too,
// as by the SIGTERM it was not sent.
TEST(Screensaver, ItEndsWithTheProcessThatStartedIt) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  const ProgramRun parent =
      runProgram({"sh", "-c",
                  "env DISPLAY=" + shellQuote(display.name()) +
                      " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=" + shellQuote(sanitizerOptions()) +
                      " " + shellQuote(BLOCKCLOCK_BINARY) +
                      " --root </dev/null >/dev/null 2>&1 & echo $!; sleep 2"});
  ASSERT_EQ(parent.status, 0);
  const pid_t clock = static_cast<pid_t>(std::atoi(parent.out.c_str()));
  ASSERT_GT(clock, 0) << parent.out;
  const Clock::time_point deadline = Clock::now() + 5s;
  while (processRunning(clock) && Clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  const bool ended = !processRunning(clock);
  if (!ended) {
    kill(clock, SIGKILL);
  }
  EXPECT_TRUE(ended) << "the clock outlived the process that started it";
}

TEST(Screensaver, AWindowThatCannotBeDrawnIntoIsOneClearLine) {
  if (!programInstalled("Xvfb")) {
    GTEST_SKIP() << "Xvfb is not installed";
  }
  const VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  XClient other(display.name());
  ASSERT_TRUE(other.connected());
  const std::string inputOnly = hexadecimal(other.createInputOnlyWindow(0, 0, 640, 480));
  const auto notAnId = [](const std::string& quoted) {
    return "blockclock: XSCREENSAVER_WINDOW is not a window id: " + quoted +
           " (decimal, or hexadecimal after 0x)\n";
  };
  struct Case {
    const char* label;
    std::string variable;  // for env(1), after DISPLAY
    std::string err;
  };
  const std::vector<Case> cases = {
      {"letters", "XSCREENSAVER_WINDOW=abc", notAnId("'abc'")},
      {"a hexadecimal id gone wrong", "XSCREENSAVER_WINDOW=0x12g", notAnId("'0x12g'")},
      {"a sign", "XSCREENSAVER_WINDOW=-5", notAnId("'-5'")},
      {"a blank", "XSCREENSAVER_WINDOW= 42", notAnId("' 42'")},
      {"a control character", "XSCREENSAVER_WINDOW=42\x1b[2J", notAnId("'42\\e[2J'")},
      {"too large for an id", "XSCREENSAVER_WINDOW=4294967296", notAnId("'4294967296'")},
      {"no such window", "XSCREENSAVER_WINDOW=0x3FFFFF0",
       "blockclock: cannot draw as a screensaver: XSCREENSAVER_WINDOW names no window on the "
       "display: '0x3FFFFF0'\n"},
      {"no display",
       "DISPLAY=", "blockclock: cannot draw as a screensaver: no X display (DISPLAY is not set)\n"},
      {"a window without pixels", "XSCREENSAVER_WINDOW=" + inputOnly,
       "blockclock: cannot draw as a screensaver: XSCREENSAVER_WINDOW names a window that cannot "
       "be drawn into (InputOnly): '" +
           inputOnly + "'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ProgramRun run =
        runProgram({"env", "DISPLAY=" + display.name(), "ASAN_OPTIONS=" + sanitizerOptions(),
                    c.variable, BLOCKCLOCK_BINARY, "-root"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

namespace {
// Where a face drawn at `scale` stands on a screenshot: the top left corner of its picture. It is
// found by the frame above the strip, the first green line across the screen from the top: in
// the eighth line of pixels of row 6, from the fourth pixel of the first column to the fifth of
// the last, 634 pixels long at once the picture's size; and it is a face when the rule of row
// 18 lies below it, across all 640.
std::optional<std::pair<int, int>> findFace(const Screenshot& shot, int scale) {
  const auto green = [&](int x, int y) {
    return shot.pixels[static_cast<std::size_t>(y * shot.width + x)] == 0x00AA00;
  };
  const auto runAt = [&](int x, int y, int length) {
    for (int i = 0; i < length; ++i) {
      if (x + i >= shot.width || !green(x + i, y)) {
        return false;
      }
    }
    return true;
  };
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (!green(x, y) || (x > 0 && green(x - 1, y))) {
        continue;
      }
      const int left = x - 3 * scale;
      const int top = y - 87 * scale;
      const int ruleRow = top + (17 * 16 + 7) * scale;
      if (left >= 0 && top >= 0 && runAt(x, y, 634 * scale) && !runAt(x, y, 634 * scale + 1) &&
          ruleRow < shot.height && runAt(left, ruleRow, 640 * scale)) {
        return std::pair{left, top};
      }
    }
  }
  return std::nullopt;
}

// A scratch folder that a user without privileges can read: a home for the daemon, the clock's
// program copied into bin/ (the build's own folders may be closed to others), and the disk audio
// driver's file. The daemon's one hack is the clock, started with `variables` (shell words).
// Removed with the object.
class SaverHome {
 public:
  SaverHome(uid_t user, gid_t group, const std::string& variables) {
    char pattern[] = "/tmp/blockclock-xscreensaver-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      return;
    }
    root_ = pattern;
    namespace fs = std::filesystem;
    fs::create_directories(root_ + "/bin");
    fs::create_directories(root_ + "/home");
    fs::copy_file(BLOCKCLOCK_BINARY, program());
    chmod(root_.c_str(), 0755);
    chmod((root_ + "/bin").c_str(), 0755);
    chmod(program().c_str(), 0755);
    // xscreensaver in the mode that runs one hack, its first, this one; no fading, no lock,
    // no splash, no power saving. The hack is named by its path: the daemon puts its own folder
    // of hacks before PATH, where an installed package's clock would be the one it ran.
    std::ofstream(home() + "/.xscreensaver") << "mode: one\n"
                                                "selected: 0\n"
                                                "timeout: 0:10:00\n"
                                                "cycle: 0:00:00\n"
                                                "lock: False\n"
                                                "splash: False\n"
                                                "fade: False\n"
                                                "unfade: False\n"
                                                "dpmsEnabled: False\n"
                                                "grabDesktopImages: False\n"
                                                "programs: env "
                                             << variables << " " << program() << " --root \\n\n";
    if (chown(home().c_str(), user, group) != 0 ||
        chown((home() + "/.xscreensaver").c_str(), user, group) != 0) {
      root_.clear();
    }
  }
  ~SaverHome() {
    if (!root_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(root_, ignored);
    }
  }
  SaverHome(const SaverHome&) = delete;
  SaverHome& operator=(const SaverHome&) = delete;

  bool made() const { return !root_.empty(); }
  std::string bin() const { return root_ + "/bin"; }
  std::string program() const { return bin() + "/blockclock"; }
  std::string home() const { return root_ + "/home"; }
  std::string audio() const { return home() + "/audio.raw"; }
  std::string daemonLog() const {
    std::ifstream in(home() + "/daemon.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string root_;
};

// The xscreensaver daemon on a display, run as `user` (through setpriv when the test runs as
// root: xscreensaver starts no hack for root) with only the environment given. It, and any clock
// it left, end with the object.
class XscreensaverDaemon {
 public:
  XscreensaverDaemon(const SaverHome& home, const std::vector<std::string>& environment, uid_t user,
                     gid_t group)
      : home_(home), user_(user), group_(group) {
    pid_ = fork();
    if (pid_ == 0) {
      const std::string log = home.home() + "/daemon.log";
      std::freopen("/dev/null", "r", stdin);
      std::freopen(log.c_str(), "w", stdout);
      std::freopen(log.c_str(), "a", stderr);
      std::vector<std::string> command = {"env", "-i"};
      command.insert(command.end(), environment.begin(), environment.end());
      command.insert(command.end(), {"xscreensaver", "-no-splash", "-verbose"});
      execProgram(asUser(command));
    }
  }
  ~XscreensaverDaemon() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      const Clock::time_point deadline = Clock::now() + 5s;
      while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
          kill(pid_, SIGKILL);
          waitpid(pid_, nullptr, 0);
          break;
        }
        std::this_thread::sleep_for(20ms);
      }
    }
    for (const pid_t left : processesRunning(home_.program())) {
      kill(left, SIGKILL);
    }
  }
  XscreensaverDaemon(const XscreensaverDaemon&) = delete;
  XscreensaverDaemon& operator=(const XscreensaverDaemon&) = delete;

  // Whether the daemon still runs, or how it ended, for a message.
  std::string state() {
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      ended_ = WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                 : "ended by signal " + std::to_string(WTERMSIG(status));
    }
    return pid_ > 0 ? "still runs" : ended_;
  }

  // xscreensaver-command with `option`, as the daemon's user, on its display.
  bool command(const std::string& display, const std::string& option) const {
    return runProgram(asUser({"env", "-i", "DISPLAY=" + display, "HOME=" + home_.home(),
                              "PATH=/usr/bin:/bin", "xscreensaver-command", option}))
               .status == 0;
  }

 private:
  std::vector<std::string> asUser(std::vector<std::string> argv) const {
    if (geteuid() == 0) {
      argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(user_),
                                 "--regid=" + std::to_string(group_), "--clear-groups"});
    }
    return argv;
  }

  const SaverHome& home_;
  uid_t user_;
  gid_t group_;
  pid_t pid_ = -1;
  std::string ended_;
};
}  // namespace

// The window the hack draws into goes away, destroyed by another client or with the client that
// made it (a daemon that ended): the hack ends at once, with status 0 and not a word.
TEST(Screensaver, ItEndsQuietlyWhenItsWindowGoesAway) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  for (const bool withItsClient : {false, true}) {
    SCOPED_TRACE(withItsClient ? "the client that made it ended" : "another client destroyed it");
    // A window the picture fills nine tenths of at its own size, so that it is drawn at 1x.
    const VirtualDisplay display("700x530x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    std::optional<XClient> daemon(std::in_place, display.name());
    ASSERT_TRUE(daemon->connected());
    const unsigned long window = daemon->createWindow(0, 0, 700, 530);
    ASSERT_NE(window, 0ul);
    auto hack = std::async(std::launch::async, [&] {
      return runProgram({"env", "DISPLAY=" + display.name(),
                         "XSCREENSAVER_WINDOW=" + hexadecimal(window), "SDL_AUDIODRIVER=dummy",
                         "ASAN_OPTIONS=" + sanitizerOptions(), BLOCKCLOCK_BINARY, "--root"},
                        30s);
    });
    bool drawn = false;
    const Clock::time_point deadline = Clock::now() + 10s;
    while (!drawn && Clock::now() < deadline) {
      const std::optional<Screenshot> shot = takeScreenshot(display.name());
      drawn = shot && findFace(*shot, 1);
    }
    ASSERT_TRUE(drawn) << "no face in the window";
    if (withItsClient) {
      daemon.reset();
    } else {
      XClient(display.name()).destroyWindow(window);
    }
    ASSERT_EQ(hack.wait_for(5s), std::future_status::ready) << "the hack still runs";
    const ProgramRun ended = hack.get();
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(ended.err, "");
  }
}

// The real xscreensaver runs the clock as its hack ("blockclock --root", by its path, on its
// programs line) when asked to blank the screen: the face fills the daemon's window of 1920x1080
// twice over, at the walk's place for 16:59 (608,32), then for 17:00 (640,0); the hour passes
// without a sound (the disk audio driver's file stays empty or is never made); asked to stop, the
// daemon ends the clock. The clock's time starts at 16:59:52 when the daemon starts it.
TEST(Screensaver, TheRealXscreensaverRunsItAsItsHack) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  for (const char* program : {"xscreensaver", "xscreensaver-command", "setpriv"}) {
    if (!programInstalled(program)) {
      GTEST_SKIP() << program << " is not installed";
    }
  }
  uid_t user = geteuid();
  gid_t group = getegid();
  if (user == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
      GTEST_SKIP() << "no user nobody to run xscreensaver as (it starts no hack for root)";
    }
    user = nobody->pw_uid;
    group = nobody->pw_gid;
  }
  const VirtualDisplay display("1920x1080x24");
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  // Only the clock's time is faked, on its own command line; the daemon's runs on as it is. The
  // fake time's library, were it loaded into the daemon too, would tie the clock to files in
  // /dev/shm that the daemon's helper made: now and then they were gone before the clock started,
  // and each start of it ended at once ("sem_open failed", status 1).
  const SaverHome home(user, group, fakeTimeVariables("@2024-03-05 16:59:52"));
  ASSERT_TRUE(home.made());
  const std::vector<std::string> environment = {"HOME=" + home.home(),
                                                "PATH=/usr/bin:/bin",
                                                "DISPLAY=" + display.name(),
                                                "TZ=UTC",
                                                "SDL_AUDIODRIVER=disk",
                                                "SDL_DISKAUDIOFILE=" + home.audio(),
                                                "ASAN_OPTIONS=" + sanitizerOptions()};
  const auto waitUntil = [](const std::function<bool()>& condition,
                            std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!condition() && Clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
    }
    return condition();
  };
  // On a busy machine the daemon has now and then ended at its start, with status 1 and not a
  // word, before the clock was any part of it: such a start is tried once more.
  std::optional<XscreensaverDaemon> daemon;
  std::string firstTry;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    daemon.emplace(home, environment, user, group);
    if (waitUntil([&] { return daemon->command(display.name(), "-version"); }, 20s) ||
        daemon->state() == "still runs") {
      break;
    }
    firstTry = "a first start " + daemon->state() + " and said:\n" + home.daemonLog();
    daemon.reset();
  }
  ASSERT_TRUE(daemon && daemon->command(display.name(), "-version"))
      << "the daemon did not answer; it " << (daemon ? daemon->state() : "did not start")
      << " and said:\n"
      << home.daemonLog() << firstTry;
  ASSERT_TRUE(daemon->command(display.name(), "-activate"));

  std::vector<std::pair<int, int>> places;
  const auto seen = [&](std::pair<int, int> place) {
    return std::find(places.begin(), places.end(), place) != places.end();
  };
  waitUntil(
      [&] {
        if (const std::optional<Screenshot> shot = takeScreenshot(display.name())) {
          if (const auto place = findFace(*shot, 2);
              place && (places.empty() || places.back() != *place)) {
            places.push_back(*place);
          }
        }
        return seen({640, 0});
      },
      25s);
  ASSERT_FALSE(places.empty()) << "no face on the screen";
  EXPECT_EQ(places.front(), std::pair(608, 32)) << "the first place";
  EXPECT_TRUE(seen({640, 0})) << "the last place seen: " << places.back().first << ","
                              << places.back().second;
  // The chime would have begun at 17:00:00.
  std::this_thread::sleep_for(2500ms);
  EXPECT_TRUE(!std::filesystem::exists(home.audio()) ||
              std::filesystem::file_size(home.audio()) == 0)
      << "the clock made a sound";

  const std::vector<pid_t> hacks = processesRunning(home.program());
  ASSERT_EQ(hacks.size(), 1u) << "the clock is not running under the daemon, which said:\n"
                              << home.daemonLog();
  ASSERT_TRUE(daemon->command(display.name(), "-deactivate"));
  // What stands above the clock, should it outlive the daemon's stop: each process's command and
  // state from /proc.
  const auto lineage = [](pid_t pid) {
    std::string text;
    for (int up = 0; up < 3 && pid > 1; ++up) {
      std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
      std::string stat;
      std::getline(statFile, stat);
      text += std::to_string(pid) + " " + stat.substr(stat.find(' ') + 1, 40) + "\n";
      const std::size_t close = stat.rfind(')');
      if (close == std::string::npos) {
        break;
      }
      pid = static_cast<pid_t>(std::atoi(stat.c_str() + close + 4));
    }
    return text;
  };
  // The daemon's helper that runs the hacks (xscreensaver-gfx) hears of its SIGTERM through Xt,
  // which now and then sleeps on to the helper's next watchdog timer (every 27 seconds from its
  // start) before the helper acts on it and ends the clock.
  EXPECT_TRUE(waitUntil([&] { return !processRunning(hacks.front()); }, 40s))
      << "the clock still runs after the daemon stopped the screensaver:\n"
      << lineage(hacks.front()) << "the daemon said:\n"
      << home.daemonLog();
}
