// The clock with a sound device that hangs: SDL's disk driver writing into a FIFO.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/clock_in_tmux.h"
#include "tests/support/sound_capture.h"

using namespace std::chrono_literals;

namespace {
using Clock = std::chrono::steady_clock;

constexpr int thirteenHundred = 13 * 3600;

class SdlSpeakerInTheClock : public ClockOnFakeTimeTest {};

// ThreadSanitizer starts a thread of its own along with a program's first; it stays.
#if defined(__SANITIZE_THREAD__)
constexpr std::size_t sanitizerThreads = 1;
#else
constexpr std::size_t sanitizerThreads = 0;
#endif
// The clock's own threads while it is quiet: its one, and, with the POSIX forms of the system
// calls, the thread that takes its signals for the wait (SignalDescriptor).
constexpr std::size_t quietThreads = 1 + BLOCKCLOCK_SIGNAL_THREADS;

std::size_t threadsOf(pid_t pid) {
  std::error_code error;
  std::size_t count = 0;
  for (std::filesystem::directory_iterator task("/proc/" + std::to_string(pid) + "/task", error);
       !error && task != std::filesystem::directory_iterator(); task.increment(error)) {
    ++count;
  }
  return count;
}

bool sdlMappedIn(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  return text.find("libSDL2") != std::string::npos;
}

TEST_F(SdlSpeakerInTheClock, SdlComesWithTheFirstToneAndItsThreadsGoAfterTheChime) {
  const ScratchFile audio("lazy.raw");
  TmuxSession session(100, 34,
                      paneAroundClock(clockInPane(
                          "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + shellQuote(audio.path()) +
                              " " + fakeTimeVariables("@2026-12-22 12:59:58"),
                          "")));
  ASSERT_TRUE(session.started()) << session.startError();
  expectClockShown(session);
  const pid_t clock = session.findProcess("blockclock");
  ASSERT_GT(clock, 0) << session.capturePlain();
  // Before the chime: its own thread, and nothing of SDL.
  EXPECT_EQ(threadsOf(clock), quietThreads);
  EXPECT_FALSE(sdlMappedIn(clock));

  // The chime at 13:00:00 loads SDL and opens the device.
  ASSERT_TRUE(session.waitFor([&] { return std::filesystem::exists(audio.path()); }, 6s))
      << "the chime opened no device; the pane showed:\n"
      << session.capturePlain();
  EXPECT_TRUE(sdlMappedIn(clock));
  EXPECT_GT(threadsOf(clock), quietThreads);
  // Two quiet seconds after the chime (0.9 s) the device and SDL's audio have gone, and with
  // them every thread but the clock's own.
  EXPECT_TRUE(
      session.waitFor([&] { return threadsOf(clock) == quietThreads + sanitizerThreads; }, 5s))
      << threadsOf(clock) << " threads";
  EXPECT_FALSE(processHasFileOpen(clock, audio.path()));
  EXPECT_TRUE(processRunning(clock));
}

// A FIFO the disk driver writes into. Without a reader the driver's open never returns; with a
// reader that does not read, its writes stop once the FIFO is full.
class DeviceFifo {
 public:
  DeviceFifo(const std::string& label, bool withReader) : file_(label) {
    EXPECT_EQ(mkfifo(file_.path().c_str(), 0600), 0);
    if (withReader) {
      reader_ = open(file_.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      EXPECT_GE(reader_, 0);
    }
  }
  ~DeviceFifo() {
    if (reader_ >= 0) {
      close(reader_);
    }
  }
  DeviceFifo(const DeviceFifo&) = delete;
  DeviceFifo& operator=(const DeviceFifo&) = delete;

  const std::string& path() const { return file_.path(); }
  int waiting() const {
    int bytes = 0;
    ioctl(reader_, FIONREAD, &bytes);
    return bytes;
  }

 private:
  ScratchFile file_;
  int reader_ = -1;
};

TEST_F(SdlSpeakerInTheClock, AHungDeviceNeitherStopsTheFaceNorTheEnd) {
  struct Case {
    const char* label;
    bool withReader;  // false: the open never returns; true: the device stops taking samples
    bool byKeys;      // Esc, Y; else SIGTERM
    const char* exit;
  };
  const std::vector<Case> cases = {
      {"open never returns, Esc Y", false, true, "EXIT=0"},
      {"open never returns, SIGTERM", false, false, "EXIT=143"},
      {"device stops taking samples, Esc Y", true, true, "EXIT=0"},
      {"device stops taking samples, SIGTERM", true, false, "EXIT=143"},
  };
  // Side by side from 12:59:59, each pane watched in turn, and when each second first showed on
  // its Time line written down. The chime at 13:00:00 meets the hung device.
  std::vector<std::unique_ptr<DeviceFifo>> fifos;
  std::vector<std::unique_ptr<TmuxSession>> sessions;
  for (const Case& c : cases) {
    fifos.push_back(std::make_unique<DeviceFifo>(std::string("hung-") + c.label, c.withReader));
    sessions.push_back(std::make_unique<TmuxSession>(
        100, 34,
        paneAroundClock(clockInPane(
            "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + shellQuote(fifos.back()->path()) + " " +
                fakeTimeVariables("@2026-12-22 12:59:59"),
            ""))));
    ASSERT_TRUE(sessions.back()->started()) << c.label << ": " << sessions.back()->startError();
  }
  const Clock::time_point started = Clock::now();
  const std::vector<std::map<int, Clock::time_point>> firstShown =
      firstShownSeconds(sessions, thirteenHundred + 4, started, 10s);

  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    TmuxSession& session = *sessions[i];
    // Every second from the hour on came, each about a second after the one before.
    for (int second = thirteenHundred + 1; second <= thirteenHundred + 4; ++second) {
      const auto before = firstShown[i].find(second - 1);
      const auto shown = firstShown[i].find(second);
      ASSERT_TRUE(before != firstShown[i].end() && shown != firstShown[i].end())
          << "13:00:0" << second - thirteenHundred
          << " did not follow the second before; the pane showed:\n"
          << session.capturePlain();
      EXPECT_GT(shown->second - before->second, 500ms) << "at 13:00:0" << second - thirteenHundred;
      EXPECT_LT(shown->second - before->second, 1500ms) << "at 13:00:0" << second - thirteenHundred;
    }
    if (cases[i].withReader) {
      EXPECT_GE(fifos[i]->waiting(), 65536) << "the device did not fill its FIFO";
    }

    if (cases[i].byKeys) {
      ASSERT_TRUE(session.sendKeys({"Escape"}));
      EXPECT_TRUE(session.waitForText("Are you sure?", 2s)) << session.capturePlain();
      ASSERT_TRUE(session.sendKeys({"y"}));
    } else {
      const pid_t clock = session.findProcess("blockclock");
      ASSERT_GT(clock, 0) << session.capturePlain();
      kill(clock, SIGTERM);
    }
    EXPECT_TRUE(session.waitForText(cases[i].exit, 10s)) << session.capturePlain();
    expectShellScreenBack(session, cases[i].exit);
  }
}

}  // namespace
