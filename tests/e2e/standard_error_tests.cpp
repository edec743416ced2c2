// What the libraries below the clock write to standard error while it holds the terminal, seen
// through the real binary in tmux: ALSA without its configuration complains as soon as SDL's
// audio starts. The complaint stays off the face, comes out once the terminal is back when a
// signal ends the clock (a fault too), and is dropped when the user leaves by Y; a stop between
// changes none of that. What is kept of a library that says much more is bounded.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/clock_in_tmux.h"
#include "tests/support/pty_job.h"
#include "tests/support/sound_capture.h"

using namespace std::chrono_literals;

namespace {
class StandardErrorInTmux : public ClockOnFakeTimeTest {};

TEST_F(StandardErrorInTmux, KeptOffTheFaceShownAfterASignalDroppedAfterY) {
  struct Case {
    const char* label;
    std::function<void(TmuxSession&, pid_t)> end;
    // What the pane shows after the shell's own line once the clock has gone.
    std::string afterShellLine;
  };
  // SDL, and ALSA below it, start with the first tone: the question's two rising tones. ALSA
  // then also says that it found no device to open.
  const auto signalAfterTheTones = [this](int signal) {
    return [this, signal](TmuxSession& session, pid_t clock) {
      ASSERT_TRUE(session.sendKeys({"Escape"}));
      expectFace(session, questionFace(), "question");
      ASSERT_EQ(kill(clock, signal), 0);
    };
  };
  // A line said again is told once, and counted. ALSA's configuration is named below a device,
  // where no folder can ever stand, so that ALSA always says it cannot read it.
  const std::string alsaSaid =
      "(ALSA lib [^\n]*Cannot access file /dev/null/blockclock-tests\n)+(ALSA lib [^\n]*\n)*"
      "(blockclock: [0-9]+ repeated lines? left out\n)?";
  const std::vector<Case> cases = {
      {"SIGTERM", signalAfterTheTones(SIGTERM), alsaSaid + "EXIT=143"},
      // A fault's handler gives it back as well, before the fault ends the process (and the
      // shell says so).
      {"SIGABRT", signalAfterTheTones(SIGABRT), alsaSaid + "(Aborted[^\n]*\n)?EXIT=134"},
      {"Esc, then Y",
       [this](TmuxSession& session, pid_t) {
         ASSERT_TRUE(session.sendKeys({"Escape"}));
         expectFace(session, questionFace(), "question");
         ASSERT_TRUE(session.sendKeys({"Y"}));
       },
       "EXIT=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TmuxSession session(
        100, 34,
        "ulimit -c 0; " + paneAroundClock(clockInPane(
                              "SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=/dev/null/blockclock-tests " +
                                  fakeTimeVariables(frozenMoment),
                              "")));
    ASSERT_TRUE(session.started()) << session.startError();
    expectFace(session, frozenFace(), "face of 10:07:09");
    EXPECT_EQ(session.capturePlain().find("ALSA"), std::string::npos) << session.lastCapture();
    const pid_t clock = session.findProcess("blockclock");
    ASSERT_GT(clock, 0);

    c.end(session, clock);
    // The farewell after Y takes about three seconds.
    ASSERT_TRUE(session.waitForText("EXIT=", 8s)) << session.lastCapture();
    std::string shown = session.capturePlain();
    shown.erase(shown.find_last_not_of('\n') + 1);
    EXPECT_TRUE(
        std::regex_match(shown, std::regex(std::string(lineBeforeClock) + "\n" + c.afterShellLine)))
        << shown;
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
  }
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A stop gives the terminal back, not standard error: what was kept stays kept while the clock is
// stopped, what is said once it goes on is kept too, and all of it comes out once the terminal
// is back for good. The clock runs as a shell with job control runs it, so that it really stops.
TEST_F(StandardErrorInTmux, KeptAcrossAStopAndShownAtTheEnd) {
  JobOnPty job(100, 34,
               clockInPane("SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=/dev/null/blockclock-tests " +
                               fakeTimeVariables(frozenMoment),
                           ""));
  ASSERT_TRUE(job.started());
  const std::string caption = "Press Esc to exit";
  const std::string question = "Are you sure? ";
  std::string bytes = job.readThrough(caption, 5s);
  // While the clock holds the terminal, its standard error is the file it keeps.
  const std::string kept = "/proc/" + std::to_string(job.pid()) + "/fd/2";
  const auto stopAndContinue = [&](const std::string& shownAfter) {
    ASSERT_EQ(kill(job.pid(), SIGTSTP), 0);
    const std::optional<JobChange> stopped = job.nextChange(5s);
    ASSERT_TRUE(stopped && stopped->kind == JobChange::stopped);
    bytes += job.readBurst(200ms, 1s);
    ASSERT_EQ(kill(job.pid(), SIGCONT), 0);
    const std::optional<JobChange> continued = job.nextChange(5s);
    ASSERT_TRUE(continued && continued->kind == JobChange::continued);
    bytes += job.readThrough(shownAfter, 5s);
  };

  stopAndContinue(caption);
  // The question's tones start SDL's audio, and ALSA complains.
  ASSERT_TRUE(job.type("\x1b"));
  bytes += job.readThrough(question, 5s);
  bool complained = false;
  for (int tries = 0; tries < 400 && !complained; ++tries) {
    complained = fileText(kept).find("ALSA lib") != std::string::npos;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(complained) << "ALSA said nothing";
  stopAndContinue(question);

  ASSERT_EQ(kill(job.pid(), SIGTERM), 0);
  const std::optional<JobChange> ended = job.nextChange(5s);
  ASSERT_TRUE(ended && ended->kind == JobChange::exited);
  EXPECT_EQ(ended->value, 143);
  bytes += job.readBurst(200ms, 2s);
  // The complaint first shows after the clock left its screen for the last time.
  const std::size_t back = bytes.rfind("\x1b[?1049l");
  ASSERT_NE(back, std::string::npos);
  EXPECT_NE(bytes.find("ALSA lib", back), std::string::npos) << bytes.substr(back);
  EXPECT_EQ(bytes.find("ALSA"), bytes.find("ALSA lib", back)) << bytes;
}

std::size_t timesIn(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// ALSA's device open as a library that writes 128 KiB at each one (tests/support/preload): 2048
// lines never written before, then one complaint a hundred times. Two failed opens, five seconds
// apart as the speaker asks again: each time, once the tones have gone, what the clock keeps is
// the first 32 KiB and the last, and a signal brings out just that.
TEST_F(StandardErrorInTmux, KeptToItsFirstAndLastLinesOverNoisyFailedOpens) {
  const ScratchFile err("noisy_err.txt");
  TmuxSession session(
      100, 34,
      paneAroundClock(
          clockInPane("SDL_AUDIODRIVER=alsa LD_PRELOAD=" + shellQuote(BLOCKCLOCK_NOISY_ALSA), "") +
          " 2>" + shellQuote(err.path())));
  ASSERT_TRUE(session.started()) << session.startError();
  expectClockShown(session);
  const pid_t clock = session.findProcess("blockclock");
  ASSERT_GT(clock, 0);
  // While the clock holds the terminal, its standard error is the file it keeps.
  const std::string kept = "/proc/" + std::to_string(clock) + "/fd/2";
  constexpr std::size_t bound = 64 * 1024 + 200;  // the note of what was left out: one line

  const std::vector<std::string> opens = {"open 001", "open 002"};
  for (const std::string& open : opens) {
    SCOPED_TRACE(open);
    ASSERT_TRUE(session.sendKeys({"Escape"}));
    ASSERT_TRUE(session.waitForText("Are you sure?")) << session.lastCapture();
    // The question waits for a key, and only for a key: the clock's seconds look again.
    ASSERT_TRUE(session.sendKeys({"n"}));
    expectClockShown(session);
    std::string text;
    EXPECT_TRUE(session.waitFor(
        [&] {
          text = fileText(kept);
          return text.find("noisy_alsa: " + open + ", line 2048 ") != std::string::npos &&
                 text.size() <= bound;
        },
        8s))
        << text.size() << " bytes kept";
    if (open != opens.back()) {
      // A device that would not open is asked again five seconds after.
      std::this_thread::sleep_for(5500ms);
    }
  }

  ASSERT_EQ(kill(clock, SIGTERM), 0);
  ASSERT_TRUE(session.waitForText("EXIT=143", 8s)) << session.lastCapture();
  const std::string shown = fileText(err.path());
  EXPECT_LE(shown.size(), bound);
  const std::string dots(23, '.');
  EXPECT_EQ(shown.substr(0, 64), "noisy_alsa: open 001, line 0001 of 2048 " + dots + "\n");
  EXPECT_EQ(timesIn(shown, "open 001, line 0512 "), 1u) << "the first 32 KiB, whole";
  EXPECT_EQ(timesIn(shown, "open 001, line 0513 "), 0u);
  EXPECT_TRUE(std::regex_search(
      shown, std::regex("\nblockclock: [0-9]+ bytes \\([0-9]+ lines\\) left out here; [0-9]+ "
                        "repeated lines left out\n")))
      << "no line says what was left out";
  EXPECT_EQ(timesIn(shown, "open 002, line 1538 "), 1u) << "the last 32 KiB, whole";
  EXPECT_EQ(timesIn(shown, "open 002, line 1537 "), 0u);
  EXPECT_EQ(timesIn(shown, "noisy_alsa: the same complaint again\n"), 1u);
  EXPECT_EQ(shown.substr(shown.size() - 101), "noisy_alsa: open 002, line 2048 of 2048 " + dots +
                                                  "\nnoisy_alsa: the same complaint again\n");
}
}  // namespace
