// The real binary in tmux under rough treatment: junk typed at it, a storm of resizes, terminals
// with few colours or none, no sound device, a hangup while its parent ignores hangups, and stops
// from outside. Whatever comes, the face stays whole, nothing else reaches the screen, and the
// process neither dies nor spins; stopped, it leaves the terminal as it found it. (A terminal that
// goes away stands with the other ways to lose one, in terminal_tests.cpp.)

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/clock_in_tmux.h"
#include "tests/support/pty_job.h"
#include "tests/support/sound_capture.h"

using namespace std::chrono_literals;

namespace {
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

// Half a second before 13:00:00 shows (the time of day is rounded to the nearest second), and
// running on from there.
constexpr const char* beforeTheHour = "@2026-12-22 12:59:59";

// Row 7 on a terminal without colours: the seconds passed as full blocks on a strip of light
// shade, here at 10:07:09 (the strip runs from column 3 to 78, the seconds from column 11).
const std::string shadedBarAtNine = "│ " + copies("░", 8) + copies("█", 9) + copies("░", 59) + " │";
const std::string rowSevenWithoutColours = "?." + std::string(76, '?') + ".?";

// The face of 10:07:09 on a terminal without colours.
std::string frozenFaceWithoutColours() {
  return withoutColours(withRow(frozenFace(), 7, shadedBarAtNine, rowSevenWithoutColours));
}

// The face text with the cells that move from second to second blanked in both layers: the
// Time line (row 1), the seconds bar (row 7) and the seconds' ones digit (rows 10 to 16 from
// column 68). What is left is the face's layout for the whole minute.
std::string layoutOf(const std::string& face) {
  std::istringstream lines(face);
  std::string result;
  std::string line;
  for (int index = 0; std::getline(lines, line); ++index) {
    const int row = index < 30 ? index + 1 : index - 30;  // the separator is row 0
    const bool colourLine = index > 30;
    const char blank = colourLine ? '.' : ' ';
    if (row == 1 || row == 7) {
      line = colourLine ? std::string(80, '.') : std::string();
    } else if (row >= 10 && row <= 16) {
      // Characters are UTF-8 here: the first 67 cells are counted as characters, not bytes.
      std::size_t at = 0;
      for (int cell = 0; cell < 67 && at < line.size(); ++cell) {
        const auto lead = static_cast<unsigned char>(line[at]);
        at += lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
      }
      line = line.substr(0, at);
      if (colourLine) {
        line += std::string(13, blank);
      } else {
        line.erase(line.find_last_not_of(' ') + 1);
      }
    }
    result += line + '\n';
  }
  return result;
}

constexpr int thirteenHundred = 13 * 3600;

// tmux takes a command of 16 KiB at most (each byte costs three: "1b" and its end), and its time
// for one grows faster than its length: 700 bytes take a few milliseconds, 4000 a quarter second.
constexpr std::size_t bytesPerCommand = 700;

// A terminal sends an escape sequence in one piece; between two commands lies more than the
// quiet that ends one, so a chunk ends before an Esc wherever the bytes have one.
bool sendInChunks(TmuxSession& session, const Bytes& bytes) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = std::min(bytes.size(), start + bytesPerCommand);
    if (end < bytes.size()) {
      for (std::size_t cut = end; cut > start + 1; --cut) {
        if (bytes[cut] == 0x1b) {
          end = cut;
          break;
        }
      }
    }
    if (!session.sendBytes(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(end)))) {
      return false;
    }
    start = end;
  }
  return true;
}

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes repeated(std::string_view unit, int times) {
  Bytes bytes;
  for (int i = 0; i < times; ++i) {
    bytes.insert(bytes.end(), unit.begin(), unit.end());
  }
  return bytes;
}

// A terminal's settings as the line discipline applies them: "raw" when what is typed is neither
// edited into lines, nor echoed, nor turned into signals; "cooked" when it is all three, as on a
// new terminal.
std::string lineModeOf(const termios& settings) {
  constexpr tcflag_t line = ICANON | ECHO | ISIG;
  if ((settings.c_lflag & line) == 0) {
    return "raw";
  }
  return (settings.c_lflag & line) == line ? "cooked" : "half raw";
}

// All of a terminal's flags, to compare two terminals' settings in a message that shows them.
std::string flagsOf(const termios& settings) {
  char text[96];
  std::snprintf(text, sizeof text, "iflag %o oflag %o cflag %o lflag %o", settings.c_iflag,
                settings.c_oflag, settings.c_cflag, settings.c_lflag);
  return text;
}

// What a new pseudo-terminal's settings are, before any program has changed them.
termios newTerminalSettings() {
  int master = -1;
  int slave = -1;
  termios settings{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &settings);
    close(master);
    close(slave);
  }
  return settings;
}

bool contains(const std::string& bytes, std::string_view part) {
  return bytes.find(part) != std::string::npos;
}

// What tmux-256color writes to enter and leave the alternate screen and to hide and show the
// cursor (smcup, rmcup, civis, cnorm), without their extras.
constexpr std::string_view enterAlternateScreen = "\x1b[?1049h";
constexpr std::string_view leaveAlternateScreen = "\x1b[?1049l";
constexpr std::string_view hideCursor = "\x1b[?25l";
constexpr std::string_view showCursor = "\x1b[?25h";
// Lines of the face that only a whole repaint writes: nothing on them changes with the time.
constexpr std::string_view creditLine = "Please send Email to";
constexpr std::string_view captionLine = "Press Esc to exit";

std::string changeText(const std::optional<JobChange>& change) {
  if (!change) {
    return "none";
  }
  const char* kinds[] = {"started", "stopped", "continued", "exited", "killed"};
  return std::string(kinds[change->kind]) + " " + std::to_string(change->value);
}

class HardenedClock : public ClockOnFakeTimeTest {};
}  // namespace

TEST_F(HardenedClock, JunkTypedAtItIsNeverShownAndEscStillAsks) {
  // Random bytes without Esc: with it, the stream could open the question itself (an Esc
  // followed by nothing for a moment) and then answer it with a random y or n, so what the
  // screen should show would depend on the seed. Without it every byte is an ordinary key
  // while the clock runs, Ctrl+C and the credit key among them, and the face must not move.
  // Esc and the sequences it starts have hand-made cases of their own below.
  std::mt19937 generator(20261222);
  Bytes noise;
  while (noise.size() < 100000) {
    const auto byte = static_cast<unsigned char>(generator() & 0xffu);
    if (byte != 0x1b) {
      noise.push_back(byte);
    }
  }
  struct Case {
    const char* label;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"100 000 random bytes", noise},
      {"invalid UTF-8",
       bytesOf("\xc0\xaf \xe0\x80\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xf5\x80\x80\x80 "
               "\xff\xfe \x80\xbf \xe2\x82y \xf0\x9f\x98n \xc3")},
      {"unknown and truncated escape sequences",
       bytesOf("\x1b[99~\x1b[?1;2c\x1b[1;5X\x1b[<0;10;5M\x1b[M abc\x1b[I\x1b[O"
               "\x1b]11;rgb:0000/0000/0000\x07\x1bP1$r0m\x1b\\\x1b[" +
               std::string(600, '1') + "A\x1b[1;\x1bO\x1b[\x1b[[")},
      {"a bracketed paste",
       bytesOf("\x1b[200~pasted: yes, no, Y, N, \xc3\xa9, and a line end\r\n\x1b[201~")},
      {"a held-down letter", repeated("y", 600)},
      {"a held-down arrow key", repeated("\x1b[B", 400)},
  };

  TmuxSession session(100, 34, paneAroundClock(clockInPane(fakeTimeVariables(frozenMoment))));
  ASSERT_TRUE(session.started()) << session.startError();
  expectFace(session, frozenFace(), "face of 10:07:09");
  const pid_t clock = session.waitForProcess("blockclock");
  ASSERT_GT(clock, 0) << session.lastCapture();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const long long readBefore = bytesReadBy(clock);
    ASSERT_TRUE(sendInChunks(session, c.bytes));
    // Once the clock has read as much as was sent, whatever it did with it is on the screen
    // a moment later.
    EXPECT_TRUE(session.waitFor([&] {
      return readBefore < 0 ||
             bytesReadBy(clock) >= readBefore + static_cast<long long>(c.bytes.size());
    })) << "the clock did not read all of it";
    std::this_thread::sleep_for(150ms);
    ASSERT_TRUE(processRunning(clock)) << "the clock ended";
    expectFace(session, frozenFace(), "face of 10:07:09", 1s);
    expectNothingAroundGrid(session);
  }

  // The keys are taken in order, so the question shows only once all of the junk is gone.
  ASSERT_TRUE(session.sendKeys({"Escape"}));
  expectFace(session, questionFace(), "face with the question");
  ASSERT_TRUE(session.sendKeys({"n"}));
  expectFace(session, frozenFace(), "face of 10:07:09 after No");
  EXPECT_TRUE(processRunning(clock));
}

TEST_F(HardenedClock, KeyHeldThroughTheChimeOpensNoQuestion) {
  // While the chime plays the clock reads keys only until a few are waiting; the rest stay with
  // the terminal. An arrow key held down then leaves a read that ends right after the Esc that
  // starts its sequence, and that Esc must wait for the rest, however long the chime makes it
  // wait, instead of counting as the Esc key.
  TmuxSession session(100, 34, paneAroundClock(clockInPane(fakeTimeVariables(beforeTheHour))));
  ASSERT_TRUE(session.started()) << session.startError();
  std::optional<int> shown;
  ASSERT_TRUE(session.waitFor([&] {
    shown = timeLineSeconds(session.captureGrid());
    return shown && *shown >= thirteenHundred;
  })) << session.lastCapture();
  if (*shown != thirteenHundred) {
    // A machine so busy that the clock took over a second to start.
    GTEST_SKIP() << "the chime was over before the keys could be sent";
  }
  // 400 Down arrows in one write, 1200 bytes: more than one read of the clock takes.
  ASSERT_TRUE(session.sendBytes(repeated("\x1b[B", 400)));

  // The question would hold the Time line still; it runs on instead.
  EXPECT_TRUE(session.waitFor(
      [&] {
        shown = timeLineSeconds(session.captureGrid());
        return shown && *shown >= thirteenHundred + 3;
      },
      6s))
      << "the pane showed:\n"
      << session.lastCapture();
  EXPECT_EQ(layoutOf(session.captureGrid().text()), layoutOf(goldenFace("130000")))
      << "the pane showed:\n"
      << session.lastCapture();
}

TEST_F(HardenedClock, ResizeStormLeavesAWholeCentredFaceAndAnIdleClock) {
  TmuxSession session(100, 34, paneAroundClock(clockInPane(fakeTimeVariables(frozenMoment))));
  ASSERT_TRUE(session.started()) << session.startError();
  expectFace(session, frozenFace(), "face of 10:07:09");
  const pid_t clock = session.waitForProcess("blockclock");
  ASSERT_GT(clock, 0) << session.lastCapture();

  // 49 sizes from 10x5 to 250x80, one tmux command each, as fast as they go; then 100x34.
  std::mt19937 generator(34);
  for (int i = 0; i < 49; ++i) {
    const int columns = 10 + static_cast<int>(generator() % 241);
    const int rows = 5 + static_cast<int>(generator() % 76);
    ASSERT_TRUE(session.resize(columns, rows)) << columns << "x" << rows;
  }
  ASSERT_TRUE(session.resize(100, 34));
  expectFace(session, frozenFace(), "face of 10:07:09 after the storm");
  expectNothingAroundGrid(session);
  ASSERT_TRUE(processRunning(clock)) << "the clock ended";

  // No spinning: a clock that stands still wakes twice a second and has next to nothing to do.
  // 50 ms in 2 s is far above what that costs, and far below a busy loop.
  const long long cpuBefore = cpuNanoseconds(clock);
  std::this_thread::sleep_for(2s);
  const long long cpuAfter = cpuNanoseconds(clock);
  if (cpuBefore >= 0 && cpuAfter >= 0) {
    EXPECT_LT(cpuAfter - cpuBefore, 50'000'000) << "nanoseconds on a processor in 2 s";
  }

  // Too small, then big enough again.
  ASSERT_TRUE(session.resize(79, 29));
  EXPECT_TRUE(session.waitFor([&] {
    const std::string shownText = session.capturePlain();
    return shownText.find("blockclock needs 80x22; this terminal is 79x29") != std::string::npos &&
           shownText.find("Time:") == std::string::npos;
  })) << session.lastCapture();
  ASSERT_TRUE(session.resize(100, 34));
  expectFace(session, frozenFace(), "face of 10:07:09 after it grew again");
  expectNothingAroundGrid(session);

  // The question, hidden by a terminal too small and shown again by a bigger one.
  ASSERT_TRUE(session.sendKeys({"Escape"}));
  expectFace(session, questionFace(), "face with the question");
  ASSERT_TRUE(session.resize(60, 20));
  EXPECT_TRUE(session.waitForText("blockclock needs 80x22; this terminal is 60x20"))
      << session.lastCapture();
  ASSERT_TRUE(session.resize(120, 40));
  expectFace(session, questionFace(), "face with the question in 120x40");
  expectNothingAroundGrid(session);
  ASSERT_TRUE(session.sendKeys({"n"}));
  expectFace(session, frozenFace(), "face of 10:07:09 after No");
}

TEST_F(HardenedClock, TerminalsWithFewColoursOrNoneStillShowTheFace) {
  struct Case {
    const char* variables;
    bool colours;  // false: the terminal's own colour everywhere
    int columns;
    int rows;
  };
  // vt100 has no colours at all: the characters must still be all there, the seconds bar a
  // shaded strip. linux has 8, and shows the bright half as bold over the dark half, which the
  // pane reader counts as the bright colour. NO_COLOR asks a terminal with colours for none,
  // unless it is empty. 80x30 fills the screen to its last column, where a terminal may wrap.
  const std::vector<Case> cases = {
      {"TERM=vt100", false, 100, 34}, {"TERM=vt100", false, 80, 30},
      {"TERM=linux", true, 100, 34},  {"TERM=linux", true, 80, 30},
      {"NO_COLOR=1", false, 100, 34}, {"TERM=linux NO_COLOR=yes", false, 80, 30},
      {"NO_COLOR=", true, 100, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variables) + " in " + std::to_string(c.columns) + "x" +
                 std::to_string(c.rows));
    TmuxSession session(c.columns, c.rows,
                        paneAroundClock(clockInPane(std::string(c.variables) + " " +
                                                    fakeTimeVariables(frozenMoment))));
    ASSERT_TRUE(session.started()) << session.startError();
    expectFace(session, c.colours ? frozenFace() : frozenFaceWithoutColours(), "face of 10:07:09");
    expectNothingAroundGrid(session);
  }
}

// vt100 cannot hide its cursor: it rests on the face's top left cell, a blank, through the
// seconds' updates and the question's, rather than on whatever changed last.
TEST_F(HardenedClock, ACursorThatCannotBeHiddenRestsOnTheFacesFirstCell) {
  struct Case {
    int columns;
    int rows;
    const char* where;  // x and y, as tmux counts from 0
  };
  for (const Case& c : {Case{80, 30, "0 0"}, Case{100, 34, "10 2"}}) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    TmuxSession session(
        c.columns, c.rows,
        paneAroundClock(clockInPane("TERM=vt100 " + fakeTimeVariables("@2026-12-22 10:07:09"))));
    ASSERT_TRUE(session.started()) << session.startError();
    ASSERT_TRUE(session.waitForText("Press Esc to exit")) << session.lastCapture();
    for (int look = 0; look < 4; ++look) {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      EXPECT_EQ(session.paneFormat("#{cursor_x} #{cursor_y}"), c.where) << "look " << look;
    }
    ASSERT_TRUE(session.sendKeys({"Escape"}));
    ASSERT_TRUE(session.waitForText("Are you sure?")) << session.lastCapture();
    EXPECT_EQ(session.paneFormat("#{cursor_x} #{cursor_y}"), c.where) << "with the question";
  }
}

TEST_F(HardenedClock, SecondsBarWithoutColoursGrowsOverAShadedStrip) {
  struct Case {
    const char* label;
    const char* variables;
    const char* moment;
    std::string row;  // row 7 as it shows
  };
  const std::vector<Case> cases = {
      {"NO_COLOR at 10:07:00", "NO_COLOR=1", "2026-12-22 10:07:00", "│ " + copies("░", 76) + " │"},
      {"NO_COLOR at 10:07:01", "NO_COLOR=1", "2026-12-22 10:07:01",
       "│ " + copies("░", 8) + "█" + copies("░", 67) + " │"},
      {"vt100 at 10:07:30", "TERM=vt100", "2026-12-22 10:07:30",
       "│ " + copies("░", 8) + copies("█", 30) + copies("░", 38) + " │"},
      {"NO_COLOR at 10:07:59", "NO_COLOR=1", "2026-12-22 10:07:59",
       "│ " + copies("░", 8) + copies("█", 59) + copies("░", 9) + " │"},
      {"NO_COLOR in the C locale at 10:07:09", "NO_COLOR=1 LC_ALL=C LANG=C", "2026-12-22 10:07:09",
       "| " + copies(":", 8) + copies("█", 9) + copies(":", 59) + " |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TmuxSession session(
        80, 30,
        paneAroundClock(clockInPane(std::string(c.variables) + " " + fakeTimeVariables(c.moment))));
    ASSERT_TRUE(session.started()) << session.startError();
    EXPECT_TRUE(session.waitFor([&] {
      const Face grid = session.captureGrid();
      return grid.rowCharacters(7) == c.row && grid.rowColours(7) == rowSevenWithoutColours;
    })) << session.lastCapture();
  }
}

TEST_F(HardenedClock, NoSoundDeviceKeepsTheTimeAndTheFaceClean) {
  struct Case {
    const char* label;
    std::string variables;
  };
  const std::vector<Case> cases = {
      {"unknown driver", "SDL_AUDIODRIVER=nosuchdriver"},
      {"ALSA without its configuration", "SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=/nonexistent"},
      {"PulseAudio without a server", "SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=unix:/nonexistent"},
      {"PipeWire without a server", "SDL_AUDIODRIVER=pipewire PIPEWIRE_REMOTE=/nonexistent"},
  };
  // Side by side, each pane watched in turn, and when each second first showed on its Time
  // line written down. Not muted: the chime at 13:00:00 tries the device.
  const Clock::time_point started = Clock::now();
  std::vector<std::unique_ptr<TmuxSession>> sessions;
  for (const Case& c : cases) {
    sessions.push_back(std::make_unique<TmuxSession>(
        100, 34,
        paneAroundClock(clockInPane(c.variables + " " + fakeTimeVariables(beforeTheHour), ""))));
    ASSERT_TRUE(sessions.back()->started()) << c.label << ": " << sessions.back()->startError();
  }
  const std::vector<std::map<int, Clock::time_point>> firstShown =
      firstShownSeconds(sessions, thirteenHundred + 4, started, 8s);

  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    TmuxSession& session = *sessions[i];
    const auto atTwo = firstShown[i].find(thirteenHundred + 2);
    const auto atFour = firstShown[i].find(thirteenHundred + 4);
    ASSERT_TRUE(atTwo != firstShown[i].end() && atFour != firstShown[i].end())
        << "the Time line did not reach 13:00:04; the pane showed:\n"
        << session.capturePlain();
    // 13:00:02 shows 2.5 s after the start; seconds later, something hung on the device. From
    // there it keeps the seconds.
    EXPECT_LT(atTwo->second - started, 5s);
    EXPECT_GT(atFour->second - atTwo->second, 1500ms);
    EXPECT_LT(atFour->second - atTwo->second, 2500ms);

    EXPECT_EQ(session.capturePlain().find("ALSA"), std::string::npos) << session.lastCapture();
    EXPECT_EQ(layoutOf(session.captureGrid().text()), layoutOf(goldenFace("130000")))
        << "the pane showed:\n"
        << session.lastCapture();
    expectNothingAroundGrid(session);
  }
}

TEST_F(HardenedClock, MutedClockWritesNoSoundAcrossTheChime) {
  struct Case {
    const char* label;
    const char* arguments;
    bool sounds;
  };
  // The sounding run shows that the disk driver would have caught a sound.
  const std::vector<Case> cases = {{"--mute", "--mute", false}, {"sounding", "", true}};
  std::vector<std::unique_ptr<ScratchFile>> audio;
  std::vector<std::unique_ptr<TmuxSession>> sessions;
  for (const Case& c : cases) {
    audio.push_back(std::make_unique<ScratchFile>(std::string("harden-") + c.label + ".raw"));
    sessions.push_back(std::make_unique<TmuxSession>(
        100, 34,
        paneAroundClock(clockInPane(
            diskAudioVariables(audio.back()->path()) + " " + fakeTimeVariables(beforeTheHour),
            c.arguments))));
    ASSERT_TRUE(sessions.back()->started()) << c.label << ": " << sessions.back()->startError();
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    TmuxSession& session = *sessions[i];
    const std::string& path = audio[i]->path();
    const pid_t clock = session.waitForProcess("blockclock");
    ASSERT_GT(clock, 0) << session.lastCapture();
    // Past the chime, which ends before 13:00:02 shows.
    std::optional<int> shown;
    ASSERT_TRUE(session.waitFor(
        [&] {
          shown = timeLineSeconds(session.captureGrid());
          return shown && *shown >= thirteenHundred + 2;
        },
        6s))
        << "the pane showed:\n"
        << session.lastCapture();
    if (cases[i].sounds) {
      EXPECT_TRUE(session.waitFor([&] { return !readDiskAudio(path).empty(); }))
          << "the sounding clock wrote no sound";
    } else {
      EXPECT_TRUE(readDiskAudio(path).empty());
      EXPECT_FALSE(processHasFileOpen(clock, path));
    }
    EXPECT_TRUE(processRunning(clock));
  }
}

TEST_F(HardenedClock, HangupEndsItThoughItsParentIgnoresHangups) {
  // The pane's shell keeps ignoring hangups until the clock has ended, then sleeps as usual.
  TmuxSession session(
      100, 34, "trap '' HUP; " + clockInPane() + "; echo EXIT=$?; trap - HUP; exec sleep 60");
  ASSERT_TRUE(session.started()) << session.startError();
  EXPECT_TRUE(session.waitForText("Time:")) << session.lastCapture();
  const pid_t clock = session.waitForProcess("blockclock");
  ASSERT_GT(clock, 0) << session.lastCapture();
  // The hangup really is ignored where the clock came from: bit 1 of the shell's SigIgn mask.
  const unsigned long long ignored = ignoredSignals(session.panePid());
  EXPECT_EQ(ignored & (1ULL << (SIGHUP - 1)), 1ULL << (SIGHUP - 1)) << "the shell takes hangups";

  ASSERT_EQ(kill(clock, SIGHUP), 0);
  EXPECT_TRUE(session.waitForText("EXIT=129")) << session.lastCapture();
  EXPECT_FALSE(processRunning(clock));
}

TEST_F(HardenedClock, AStopGivesTheTerminalBackAndTheContinueTakesItAgain) {
  // A stop from outside (kill -TSTP, a supervisor), with the clock run as a shell with job control
  // runs it, on a terminal the test holds; the clock's parent only watches. Stopped, the
  // terminal is as it was before the clock: its settings, the main screen, the cursor shown. Once
  // continued, the clock takes it again and paints its whole face.
  JobOnPty job(100, 34, clockInPane(fakeTimeVariables(frozenMoment)));
  ASSERT_TRUE(job.started());
  const termios before = newTerminalSettings();
  std::string bytes = job.readThrough(captionLine, 5s);
  ASSERT_TRUE(contains(bytes, captionLine)) << "no face: " << bytes;
  EXPECT_TRUE(contains(bytes, enterAlternateScreen));
  EXPECT_TRUE(contains(bytes, hideCursor));
  EXPECT_EQ(lineModeOf(*job.settings()), "raw");

  ASSERT_EQ(kill(job.pid(), SIGTSTP), 0);
  EXPECT_EQ(changeText(job.nextChange(5s)), changeText(JobChange{JobChange::stopped, SIGTSTP}));
  bytes = job.readBurst(200ms, 2s);
  EXPECT_TRUE(contains(bytes, leaveAlternateScreen)) << bytes;
  EXPECT_TRUE(contains(bytes, showCursor)) << bytes;
  EXPECT_EQ(flagsOf(*job.settings()), flagsOf(before));
  EXPECT_EQ(lineModeOf(*job.settings()), "cooked");
  EXPECT_TRUE(processStopped(job.pid()));

  ASSERT_EQ(kill(job.pid(), SIGCONT), 0);
  EXPECT_EQ(changeText(job.nextChange(5s)), changeText(JobChange{JobChange::continued, 0}));
  bytes = job.readThrough(captionLine, 5s);
  EXPECT_TRUE(contains(bytes, enterAlternateScreen)) << bytes;
  EXPECT_TRUE(contains(bytes, hideCursor)) << bytes;
  EXPECT_TRUE(contains(bytes, creditLine)) << "not the whole face: " << bytes;
  EXPECT_TRUE(contains(bytes, captionLine)) << "not the whole face: " << bytes;
  EXPECT_LT(bytes.find(enterAlternateScreen), bytes.find(creditLine)) << bytes;
  EXPECT_EQ(lineModeOf(*job.settings()), "raw");
  // Keys come at once, not a line at a time: Esc asks, N takes the question away.
  ASSERT_TRUE(job.type("\x1b"));
  EXPECT_TRUE(contains(job.readThrough("Are you sure? ", 5s), "Are you sure? "));
  ASSERT_TRUE(job.type("n"));
  EXPECT_TRUE(contains(job.readThrough(captionLine, 5s), captionLine));

  // A continue that no stop came before: the terminal may have been changed meanwhile, so the
  // clock takes it again all the same and paints its whole face.
  ASSERT_EQ(kill(job.pid(), SIGCONT), 0);
  bytes = job.readThrough(creditLine, 5s);
  EXPECT_TRUE(contains(bytes, creditLine)) << "not the whole face: " << bytes;
  EXPECT_TRUE(contains(bytes, hideCursor)) << bytes;
  EXPECT_EQ(lineModeOf(*job.settings()), "raw");

  ASSERT_EQ(kill(job.pid(), SIGTERM), 0);
  EXPECT_EQ(changeText(job.nextChange(5s)), changeText(JobChange{JobChange::exited, 143}));
  EXPECT_EQ(flagsOf(*job.settings()), flagsOf(before));
}

TEST_F(HardenedClock, AJobControlShellStopsItAndBringsItBack) {
  if (!programInstalled("bash")) {
    GTEST_SKIP() << "bash is not installed";
  }
  // An interactive bash, which reports a stopped job at once (set -b) and brings it back with fg
  // and bg. The clock runs at a frozen time, so its whole face shows only after a whole repaint:
  // entering the alternate screen empties it.
  TmuxSession session(100, 34, "exec bash --norc --noprofile -i");
  ASSERT_TRUE(session.started()) << session.startError();
  ASSERT_TRUE(session.sendLiteral("set -b; " + clockInPane(fakeTimeVariables(frozenMoment))));
  ASSERT_TRUE(session.sendKeys({"Enter"}));
  expectFace(session, frozenFace(), "face of 10:07:09");
  const pid_t clock = session.waitForProcess("blockclock");
  ASSERT_GT(clock, 0) << session.lastCapture();
  const auto typeCommand = [&](const std::string& command) {
    return session.sendLiteral(command) && session.sendKeys({"Enter"});
  };
  // bash says "Stopped" whatever the signal was.
  const auto expectShellHasTheTerminal = [&] {
    EXPECT_TRUE(session.waitForText("Stopped")) << session.lastCapture();
    EXPECT_TRUE(session.waitFor([&] { return processStopped(clock); }));
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
    EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "1");
    EXPECT_EQ(session.capturePlain().find("Time:"), std::string::npos) << session.lastCapture();
  };
  const auto expectClockHasTheTerminal = [&](const std::string& when) {
    expectFace(session, frozenFace(), "face of 10:07:09 " + when);
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "1");
    EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "0");
    // The keys come one by one again.
    ASSERT_TRUE(session.sendKeys({"Escape"}));
    expectFace(session, questionFace(), "face with the question " + when);
    ASSERT_TRUE(session.sendKeys({"n"}));
    expectFace(session, frozenFace(), "face of 10:07:09 after No " + when);
  };

  ASSERT_EQ(kill(clock, SIGTSTP), 0);
  expectShellHasTheTerminal();
  ASSERT_TRUE(typeCommand("fg"));
  expectClockHasTheTerminal("after fg");

  // Continued in the background, it stops again before it touches the terminal, as a program
  // that changes its terminal from the background is stopped. (The screen is cleared first, so
  // that the shell's word for the stop is the new one.)
  ASSERT_EQ(kill(clock, SIGTSTP), 0);
  EXPECT_TRUE(session.waitFor([&] { return session.paneFormat("#{alternate_on}") == "0"; }));
  ASSERT_TRUE(typeCommand("clear; bg"));
  expectShellHasTheTerminal();
  ASSERT_TRUE(typeCommand("fg"));
  expectClockHasTheTerminal("after bg and fg");

  // SIGSTOP cannot be caught: the shell takes the terminal as the clock left it, and writes over
  // the face. Brought back, the clock takes the terminal again all the same.
  ASSERT_EQ(kill(clock, SIGSTOP), 0);
  EXPECT_TRUE(session.waitForText("Stopped")) << session.lastCapture();
  ASSERT_TRUE(typeCommand("fg"));
  expectClockHasTheTerminal("after SIGSTOP and fg");

  // Ended while it waits in the background for the terminal, as a supervisor ends a stopped
  // program (SIGTERM, then SIGCONT): it ends with the signal's status and leaves the shell's
  // screen alone.
  ASSERT_EQ(kill(clock, SIGTSTP), 0);
  EXPECT_TRUE(session.waitFor([&] { return session.paneFormat("#{alternate_on}") == "0"; }));
  ASSERT_TRUE(typeCommand("clear; bg"));
  expectShellHasTheTerminal();
  // Stopped for longer than a second, so that the clock's next wait is already due when it goes
  // on and does not look at the signals by itself.
  std::this_thread::sleep_for(1500ms);
  ASSERT_EQ(kill(clock, SIGTERM), 0);
  ASSERT_EQ(kill(clock, SIGCONT), 0);
  EXPECT_TRUE(session.waitForText("Exit 143")) << session.lastCapture();
  EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
  EXPECT_EQ(session.capturePlain().find("Time:"), std::string::npos) << session.lastCapture();
}
