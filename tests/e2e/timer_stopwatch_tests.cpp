// The real binary in tmux counting: a timer of three seconds down to zero, its tune through SDL's
// disk driver until a key; the stopwatch held and let go by Space; and a timer whose wall clock
// is set by hours while it runs (libfaketime reading the time from a file, the clocks that count
// time left alone).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/big_digits.h"
#include "tests/support/clock_in_tmux.h"
#include "tests/support/sound_capture.h"

using namespace std::chrono_literals;

namespace {

using SteadyClock = std::chrono::steady_clock;

class CountOnFakeTime : public ClockOnFakeTimeTest {};

// Every change of the big digits, in order, as the pane shows them from the first full face
// until `enough` says it has seen enough or `timeout` has passed; each with when it was first
// seen.
struct Seen {
  std::string digits;
  SteadyClock::time_point at;
};
std::vector<Seen> watchDigits(TmuxSession& session,
                              const std::function<bool(const std::vector<Seen>&)>& enough,
                              std::chrono::milliseconds timeout) {
  std::vector<Seen> seen;
  const auto deadline = SteadyClock::now() + timeout;
  while (SteadyClock::now() < deadline && (seen.empty() || !enough(seen))) {
    const std::string digits = sixDigitsOf(session.captureGrid());
    if (digits.find('?') == std::string::npos && (seen.empty() || seen.back().digits != digits)) {
      seen.push_back({digits, SteadyClock::now()});
    }
    std::this_thread::sleep_for(10ms);
  }
  return seen;
}

std::vector<std::string> digitsOf(const std::vector<Seen>& seen) {
  std::vector<std::string> digits;
  for (const Seen& one : seen) {
    digits.push_back(one.digits);
  }
  return digits;
}

// The alarm's tune as it is written down by hand: its first notes, G E D in eighths of tempo 150
// (7/8 of 0.2 s sounding).
const std::vector<ExpectedPiece> tuneOpening = {{784, 175}, {659, 175}, {587, 175}};

TEST_F(CountOnFakeTime, AThreeSecondTimerCountsDownRingsAndAKeyOnlyStopsIt) {
  ScratchFile audio("timer.raw");
  TmuxSession session(80, 30,
                      paneAroundClock(clockInPane(diskAudioVariables(audio.path()) + " " +
                                                      fakeTimeVariables("@2026-12-22 10:07:09"),
                                                  "--mute --timer 3s")));
  ASSERT_TRUE(session.started()) << session.startError();
  const std::vector<Seen> seen = watchDigits(
      session,
      [&](const std::vector<Seen>& so) {
        return so.back().digits == "00:00:00" && std::filesystem::exists(audio.path());
      },
      15s);
  EXPECT_EQ(digitsOf(seen),
            (std::vector<std::string>{"00:00:03", "00:00:02", "00:00:01", "00:00:00"}))
      << session.lastCapture();
  // A second and a little into the tune, R, which would start the timer again at any other time,
  // only stops the tune.
  const pid_t clock = session.waitForProcess("blockclock");
  std::this_thread::sleep_for(1200ms);
  ASSERT_TRUE(session.sendKeys({"r"}));
  expectAudioDeviceClosed(session, clock, audio.path());
  const Face after = session.captureGrid();
  EXPECT_EQ(sixDigitsOf(after), "00:00:00");
  EXPECT_EQ(after.rowCharacters(19).substr(1, 17), "Press Esc to exit");
  const std::vector<HeardPiece> tones = tonesOf(splitIntoPieces(readDiskAudio(audio.path())));
  ASSERT_GE(tones.size(), 3U) << describeSound(tones);
  EXPECT_EQ(
      soundDifferences(tuneOpening, std::vector<HeardPiece>(tones.begin(), tones.begin() + 3)), "");
  // Cut off by the key, a few seconds in: not a minute of it.
  EXPECT_LT(tones.size(), 40U) << describeSound(tones);
  EXPECT_TRUE(processRunning(clock));
}

TEST_F(CountOnFakeTime, TheStopwatchCountsUpAndSpaceHoldsItAndLetsItGo) {
  TmuxSession session(80, 30,
                      paneAroundClock(clockInPane(fakeTimeVariables("@2026-12-22 10:07:09"),
                                                  "--mute --stopwatch")));
  ASSERT_TRUE(session.started()) << session.startError();
  const std::vector<Seen> seen = watchDigits(
      session, [](const std::vector<Seen>& so) { return so.back().digits == "00:00:03"; }, 15s);
  ASSERT_EQ(digitsOf(seen),
            (std::vector<std::string>{"00:00:00", "00:00:01", "00:00:02", "00:00:03"}))
      << session.lastCapture();
  // Three seconds from the first look, give or take the looks themselves.
  const auto took = seen.back().at - seen.front().at;
  EXPECT_GT(took, 2s);
  EXPECT_LT(took, 4500ms);

  ASSERT_TRUE(session.sendKeys({"Space"}));
  // Held: the digits may step once more while the key is on its way; then they stand for two
  // seconds, which a running count never does.
  const auto heldFrom = SteadyClock::now();
  const std::vector<Seen> whileHeld = watchDigits(
      session, [](const std::vector<Seen>&) { return false; }, 3500ms);
  ASSERT_FALSE(whileHeld.empty());
  EXPECT_LE(whileHeld.size(), 2U) << session.lastCapture();
  EXPECT_LE(whileHeld.back().at - heldFrom, 1500ms) << "the digits went on after Space";
  const std::string held = whileHeld.back().digits;
  EXPECT_GE(held, "00:00:03");
  EXPECT_LE(held, "00:00:05");

  ASSERT_TRUE(session.sendKeys({"Space"}));
  std::string next = held;
  next[7] = static_cast<char>(next[7] + 1);
  std::string afterNext = next;
  afterNext[7] = static_cast<char>(afterNext[7] + 1);
  std::vector<std::string> onAgain = digitsOf(watchDigits(
      session, [&](const std::vector<Seen>& so) { return so.back().digits == afterNext; }, 5s));
  // Let go part-way into a second, the count may show its next second before the first look.
  if (!onAgain.empty() && onAgain.front() == held) {
    onAgain.erase(onAgain.begin());
  }
  EXPECT_EQ(onAgain, (std::vector<std::string>{next, afterNext}));
  EXPECT_EQ(session.captureGrid().rowCharacters(19).substr(1, 17), "Press Esc to exit");
}

TEST_F(CountOnFakeTime, TheWallClockSetByHoursLeavesTheTimeLeftAsItWas) {
  const std::filesystem::path timeFile =
      std::filesystem::temp_directory_path() /
      ("blockclock-timer-time-" + std::to_string(static_cast<long>(getpid())));
  ASSERT_TRUE(setFakeTime(timeFile.string(), "@2026-12-22 10:00:00"));
  TmuxSession session(
      80, 30,
      paneAroundClock(clockInPane(fakeTimeFileVariables(timeFile.string()), "--mute --timer 10m")));
  ASSERT_TRUE(session.started()) << session.startError();
  ASSERT_TRUE(session.waitFor([&] { return sixDigitsOf(session.captureGrid()) == "00:09:59"; }))
      << session.lastCapture();
  // Set on three hours, then back five: each time the Time line shows the new hour, and the
  // timer's time left goes on from where it was.
  for (const auto& [setTo, hour] : std::vector<std::pair<std::string, std::string>>{
           {"@2026-12-22 13:00:00", "13:"}, {"@2026-12-22 08:00:00", "08:"}}) {
    SCOPED_TRACE(setTo);
    const std::string before = sixDigitsOf(session.captureGrid());
    ASSERT_TRUE(setFakeTime(timeFile.string(), setTo));
    ASSERT_TRUE(session.waitFor([&] {
      return timeLineOf(session.captureGrid()).rfind(hour, 0) == 0;
    })) << session.lastCapture();
    const std::string after = sixDigitsOf(session.captureGrid());
    EXPECT_EQ(before.substr(0, 6), "00:09:");
    EXPECT_EQ(after.substr(0, 6), "00:09:");
    const int secondsBefore = std::stoi(before.substr(6));
    const int secondsAfter = std::stoi(after.substr(6));
    EXPECT_GE(secondsBefore - secondsAfter, 0) << before << " then " << after;
    EXPECT_LE(secondsBefore - secondsAfter, 2) << before << " then " << after;
    std::this_thread::sleep_for(1s);
  }
  std::filesystem::remove(timeFile);
}

// The hour's tens' top row of the grid, columns 2 to 11: its colours when lit, "dark" when blank.
std::string hourTensTop(const Face& grid) {
  const std::string colours = grid.rowColours(10).substr(1, 10);
  return colours == std::string(10, '.') ? "dark" : colours;
}

TEST_F(CountOnFakeTime, APausedCountIsGreyAndARunOutTimersDigitsFlashUntilAKey) {
  TmuxSession stopwatchPane(80, 30,
                            paneAroundClock(clockInPane(fakeTimeVariables("@2026-12-22 10:07:09"),
                                                        "--mute --stopwatch")));
  TmuxSession timerPane(
      80, 30,
      paneAroundClock(clockInPane(fakeTimeVariables("@2026-12-22 10:07:09"), "--mute --timer 2s")));
  ASSERT_TRUE(stopwatchPane.started()) << stopwatchPane.startError();
  ASSERT_TRUE(timerPane.started()) << timerPane.startError();

  ASSERT_TRUE(stopwatchPane.waitFor([&] {
    return sixDigitsOf(stopwatchPane.captureGrid()) == "00:00:01";
  })) << stopwatchPane.lastCapture();
  EXPECT_EQ(hourTensTop(stopwatchPane.captureGrid()), std::string(10, 'b'));
  ASSERT_TRUE(stopwatchPane.sendKeys({"Space"}));
  EXPECT_TRUE(stopwatchPane.waitFor([&] {
    return hourTensTop(stopwatchPane.captureGrid()) == std::string(10, '8');
  })) << "not dark grey when held:\n"
      << stopwatchPane.lastCapture();
  ASSERT_TRUE(stopwatchPane.sendKeys({"Space"}));
  EXPECT_TRUE(stopwatchPane.waitFor([&] {
    return hourTensTop(stopwatchPane.captureGrid()) == std::string(10, 'b');
  })) << "not light cyan again when let go:\n"
      << stopwatchPane.lastCapture();

  // Run out, the digits show 00:00:00 and blank by turns, half a second each, until a key.
  const auto flashed = [&](std::chrono::milliseconds within) {
    bool lit = false;
    bool dark = false;
    timerPane.waitFor(
        [&] {
          const Face grid = timerPane.captureGrid();
          const std::string top = hourTensTop(grid);
          lit = lit || (top == std::string(10, 'b') && sixDigitsOf(grid) == "00:00:00");
          dark = dark || top == "dark";
          return lit && dark;
        },
        within);
    return lit && dark;
  };
  EXPECT_TRUE(flashed(10s)) << timerPane.lastCapture();
  EXPECT_TRUE(flashed(3s)) << "the flashing stopped by itself:\n" << timerPane.lastCapture();
  ASSERT_TRUE(timerPane.sendKeys({"x"}));
  ASSERT_TRUE(timerPane.waitFor([&] { return hourTensTop(timerPane.captureGrid()) != "dark"; }));
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(flashed(2s)) << "still flashing after a key:\n" << timerPane.lastCapture();
  EXPECT_EQ(sixDigitsOf(timerPane.captureGrid()), "00:00:00");
}

}  // namespace
