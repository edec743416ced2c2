#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/clock_flow.h"
#include "display/big_digits.h"
#include "display/hourly_chime.h"
#include "display/seconds_bar.h"
#include "display/static_frame.h"
#include "display/time_reading.h"
#include "face_text.h"
#include "fake_machine.h"
#include "services/speaker_clock.h"
#include "services/text_console.h"

namespace {

using Duration = Machine::Duration;

// The face as the fixtures in tests/data/faces hold it: the 30 lines of characters with their
// trailing blanks dropped, a separator line, then the 30 lines of colours.
std::string faceText(const TextConsole& console) {
  const std::string characters = faceCharacters(console);
  std::string text;
  std::size_t lineStart = 0;
  while (lineStart < characters.size()) {
    const std::size_t lineEnd = characters.find('\n', lineStart);
    std::string line = characters.substr(lineStart, lineEnd - lineStart);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + '\n';
    lineStart = lineEnd + 1;
  }
  return text + "--- colours ---\n" + faceColours(console);
}

std::string faceFixture(const std::string& name) { return readTestData("faces/" + name + ".txt"); }

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    const std::size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
    lines.push_back(text.substr(lineStart, lineEnd - lineStart));
    lineStart = lineEnd + 1;
  }
  return lines;
}

// The lines where two face texts differ, each shown as it reads on screen.
std::string faceDifferences(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> want = linesOf(expected);
  const std::vector<std::string> got = linesOf(actual);
  std::string differences;
  for (std::size_t line = 0; line < std::max(want.size(), got.size()); ++line) {
    const std::string wanted = line < want.size() ? want[line] : "(no line)";
    const std::string shown = line < got.size() ? got[line] : "(no line)";
    if (wanted == shown) {
      continue;
    }
    const std::size_t row = line % (consoleRows + 1) + 1;
    differences += (line < consoleRows ? "characters row " : "colours row ") + std::to_string(row) +
                   "\n  expected: |" + wanted + "|\n  actual:   |" + shown + "|\n";
  }
  return differences;
}

// Compares a screen with a fixture and lists only the rows that differ.
void expectFace(const TextConsole& screen, const std::string& fixture) {
  const std::string differences = faceDifferences(faceFixture(fixture), faceText(screen));
  EXPECT_TRUE(differences.empty())
      << "the face differs from tests/data/faces/" << fixture << ".txt:\n"
      << differences;
}

// Row 7's colours: side bars, blank, brown strip, with the first `red` cells from column 11 red.
std::string stripColours(int red) {
  return "2.66666666" + std::string(static_cast<std::size_t>(red), '4') +
         std::string(static_cast<std::size_t>(68 - red), '6') + ".2";
}

double milliseconds(Duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

std::string timeLineOf(const TextConsole& console) {
  return rowCharacters(console, 1).substr(7, 8);
}

// What the screen showed when the program waited.
struct Snapshot {
  Duration at;
  TextConsole screen;
  std::size_t sounds;  // sound pieces queued so far
};

// The whole program on a test timeline, with the screen taken at every wait.
class ClockRun {
 public:
  explicit ClockRun(Duration startSinceMidnight)
      : machine_(console_, startSinceMidnight), clock_(machine_, console_) {
    machine_.onWait([this](Duration at) {
      snapshots_.push_back({at, console_, machine_.sounds().size()});
      if (atWait_) {
        atWait_(snapshots_.size());
      }
    });
  }

  FakeMachine& machine() { return machine_; }
  // Runs after each snapshot with the number of waits so far.
  void atWait(std::function<void(std::size_t)> hook) { atWait_ = std::move(hook); }

  void runFor(Duration span) {
    machine_.endAt(span);
    try {
      runClock(console_, clock_);
    } catch (const FakeMachine::RunOver&) {
    }
  }

  const std::vector<Snapshot>& snapshots() const { return snapshots_; }

  // The first or last wait while the Time line showed this time.
  const Snapshot* firstShowing(std::string_view time) const {
    for (const Snapshot& snapshot : snapshots_) {
      if (timeLineOf(snapshot.screen) == time) {
        return &snapshot;
      }
    }
    return nullptr;
  }
  const Snapshot* lastShowing(std::string_view time) const {
    const Snapshot* last = nullptr;
    for (const Snapshot& snapshot : snapshots_) {
      if (timeLineOf(snapshot.screen) == time) {
        last = &snapshot;
      }
    }
    return last;
  }

 private:
  TextConsole console_;
  FakeMachine machine_;
  SpeakerClock clock_;
  std::vector<Snapshot> snapshots_;
  std::function<void(std::size_t)> atWait_;
};

// A cleared grid with the frame drawn, ready for single passes at a set time.
struct FramedConsole {
  explicit FramedConsole(Duration startSinceMidnight)
      : machine(console, startSinceMidnight), clock(machine, console) {
    console.setTextMode();
    drawStaticFrame(console);
  }
  TextConsole console;
  FakeMachine machine;
  SpeakerClock clock;
};

struct FaceCase {
  Duration start;
  std::string time;
  std::string fixture;
};

TEST(GoldenFaces, FirstPassDrawsTheWholeFace) {
  const std::vector<FaceCase> cases = {
      {clockTime(0, 0, 0), "00:00:00", "000000"},  // hour 0, A; the chime plays
      {clockTime(2, 18, 21), "02:18:21", "021821"},
      {clockTime(4, 12, 48), "04:12:48", "041248"},
      {clockTime(8, 5, 9), "08:05:09", "080509"},
      {clockTime(9, 59, 59), "09:59:59", "095959"},  // the longest bar
      {clockTime(10, 0, 0), "10:00:00", "100000"},   // 16 columns, column 19 blank
      {clockTime(10, 7, 9), "10:07:09", "100709"},
      {clockTime(11, 59, 59), "11:59:59", "115959"},
      {clockTime(12, 0, 0), "12:00:00", "120000"},  // noon shows P
      {clockTime(12, 34, 56), "12:34:56", "123456"},
      {clockTime(13, 0, 0), "13:00:00", "130000"},  // hour 1; the chime plays
      {clockTime(15, 28, 18), "15:28:18", "152818"},
      {clockTime(17, 45, 37), "17:45:37", "174537"},  // the 24-hour Time line, hour 5
      {clockTime(18, 21, 28), "18:21:28", "182128"},
      {clockTime(19, 28, 11), "19:28:11", "192811"},
      {clockTime(23, 59, 59), "23:59:59", "235959"},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.time);
    ClockRun run(c.start);
    run.runFor(1s);
    // The last wait of that second: at the top of an hour, after the tune and the frame redraw.
    const Snapshot* shown = run.lastShowing(c.time);
    ASSERT_NE(shown, nullptr);
    expectFace(shown->screen, c.fixture);
  }
}

struct TransitionCase {
  const char* name;
  Duration start;
  std::string before;
  std::string beforeFixture;
  std::string after;
  std::string afterFixture;
};

TEST(RunningDisplay, EachNewSecondLeavesNothingOfThePreviousFace) {
  // A face drawn over the previous one must be exactly the face drawn on a cleared grid.
  const std::vector<TransitionCase> cases = {
      {"9 to 10: 17 to 16 columns", clockTime(9, 59, 59), "09:59:59", "095959", "10:00:00",
       "100000"},
      {"11 to 12: A to P", clockTime(11, 59, 59), "11:59:59", "115959", "12:00:00", "120000"},
      {"midnight: 11 to 0, P to A", clockTime(23, 59, 59), "23:59:59", "235959", "00:00:00",
       "000000"},
  };
  for (const TransitionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClockRun run(c.start);
    run.runFor(2500ms);
    const Snapshot* before = run.lastShowing(c.before);
    const Snapshot* after = run.lastShowing(c.after);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    expectFace(before->screen, c.beforeFixture);
    expectFace(after->screen, c.afterFixture);
  }
}

TEST(RunningDisplay, HourTenBlanksTheColumnTheNineReached) {
  ClockRun run(clockTime(9, 59, 59));
  run.runFor(1s);
  const Snapshot* nine = run.lastShowing("09:59:59");
  const Snapshot* ten = run.lastShowing("10:00:00");
  ASSERT_NE(nine, nullptr);
  ASSERT_NE(ten, nullptr);
  EXPECT_EQ(cellsDrawn(nine->screen, 10, 3, 7, 17),
            "       ##########\n"
            "       ##      ##\n"
            "       ##      ##\n"
            "       ##########\n"
            "               ##\n"
            "               ##\n"
            "       ##########\n");
  EXPECT_EQ(cellsDrawn(ten->screen, 10, 3, 7, 17),
            "##    ########## \n"
            "##    ##      ## \n"
            "##    ##      ## \n"
            "##    ##      ## \n"
            "##    ##      ## \n"
            "##    ##      ## \n"
            "##    ########## \n");
}

TEST(RunningDisplay, MidnightGivesTheAItsRightHandBlocksBack) {
  ClockRun run(clockTime(23, 59, 59));
  run.runFor(2s);
  const Snapshot* p = run.lastShowing("23:59:59");
  const Snapshot* a = run.lastShowing("00:00:00");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cellsDrawn(p->screen, 24, 55, 3, 10),
            "##        \n"
            "##        \n"
            "##        \n");
  EXPECT_EQ(cellsDrawn(a->screen, 24, 55, 3, 10),
            "##      ##\n"
            "##      ##\n"
            "##      ##\n");
  EXPECT_EQ(cellsDrawn(a->screen, 10, 3, 7, 17),
            "       ##########\n"
            "       ##      ##\n"
            "       ##      ##\n"
            "       ##      ##\n"
            "       ##      ##\n"
            "       ##      ##\n"
            "       ##########\n");
}

TEST(SecondsBar, GrowsEachSecondAndEmptiesOnlyAtSecondZero) {
  ClockRun run(clockTime(17, 45, 58));
  run.runFor(3s);
  const std::vector<std::pair<std::string, int>> barAt = {
      {"17:45:58", 58}, {"17:45:59", 59}, {"17:46:00", 0}, {"17:46:01", 1}};
  for (const auto& [time, red] : barAt) {
    SCOPED_TRACE(time);
    ASSERT_NE(run.firstShowing(time), nullptr);
  }
  // Every wait, not only the last of each second: the bar is never shorter than its second.
  for (const Snapshot& snapshot : run.snapshots()) {
    const std::string time = timeLineOf(snapshot.screen);
    SCOPED_TRACE(time);
    int red = -1;
    for (const auto& [shown, length] : barAt) {
      red = shown == time ? length : red;
    }
    ASSERT_NE(red, -1);
    EXPECT_EQ(rowColours(snapshot.screen, 7), stripColours(red));
  }
}

TEST(SecondsBar, ASkippedSecondMakesTheBarJump) {
  ClockRun run(clockTime(10, 20, 14));
  run.atWait([&run](std::size_t waits) {
    if (waits == 1) {
      run.machine().jumpWallClock(1s);
    }
  });
  run.runFor(700ms);
  ASSERT_GE(run.snapshots().size(), 2u);
  const TextConsole& first = run.snapshots()[0].screen;
  const TextConsole& second = run.snapshots()[1].screen;
  EXPECT_EQ(timeLineOf(first), "10:20:14");
  EXPECT_EQ(rowColours(first, 7), stripColours(14));
  EXPECT_EQ(timeLineOf(second), "10:20:16");
  EXPECT_EQ(rowColours(second, 7), stripColours(16));
}

TEST(SecondsBar, StartingMidMinuteShowsTheWholeBarAtOnce) {
  ClockRun run(clockTime(10, 20, 37));
  run.runFor(100ms);
  ASSERT_FALSE(run.snapshots().empty());
  const TextConsole& screen = run.snapshots()[0].screen;
  EXPECT_EQ(rowColours(screen, 7), stripColours(37));
  EXPECT_EQ(cellsDrawn(screen, 7, 1, 1, 80),
            "\xB3 ############################################################################ "
            "\xB3\n");
}

TEST(SecondsBar, SecondTextsOutsideTheMinuteDrawNothing) {
  struct BarCase {
    std::string secondText;
    bool minuteTurn;
    int red;
  };
  const std::vector<BarCase> cases = {
      {"00", true, 0},   {"01", false, 1},  {"09", false, 9}, {"10", false, 10},
      {"59", false, 59}, {"60", false, 0},  {"0", false, 0},  {"1", false, 0},
      {"", false, 0},    {"001", false, 0}, {" 1", false, 0}, {"5a", false, 0},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE("\"" + c.secondText + "\"");
    TextConsole console;
    console.setTextMode();
    drawStaticFrame(console);
    EXPECT_EQ(drawSecondsBar(console, c.secondText), c.minuteTurn);
    EXPECT_EQ(rowColours(console, 7), stripColours(c.red));
  }
}

TEST(StaticFrame, RedrawLeavesTheTimeElementsAlone) {
  FramedConsole framed(clockTime(17, 46, 0));
  ASSERT_EQ(runDisplayPass(framed.console, framed.clock), PassOutcome::frameAgain);
  expectFace(framed.console, "174600");
  ASSERT_FALSE(HasFailure());
  drawStaticFrame(framed.console);
  drawStaticFrame(framed.console);
  expectFace(framed.console, "174600");
}

TEST(StaticFrame, RedrawOverAFullBarLeavesTheBareStrip) {
  FramedConsole framed(clockTime(23, 59, 59));
  ASSERT_EQ(runDisplayPass(framed.console, framed.clock), PassOutcome::nextPass);
  expectFace(framed.console, "235959");
  ASSERT_FALSE(HasFailure());
  drawStaticFrame(framed.console);
  EXPECT_EQ(rowColours(framed.console, 7), stripColours(0));
  // Every other cell keeps what the pass drew.
  std::string expected = faceFixture("235959");
  const std::string fullBar = stripColours(59);
  expected.replace(expected.find(fullBar), fullBar.size(), stripColours(0));
  const std::string differences = faceDifferences(expected, faceText(framed.console));
  EXPECT_TRUE(differences.empty()) << differences;
}

TEST(BigDigits, ValuesOutsideAFieldsKeysDrawNothing) {
  struct OffKeyCase {
    const char* name;
    TimeReading reading;
  };
  const std::vector<OffKeyCase> cases = {
      {"hour 13, tens 6 and 9, empty and letter ones", {20, 13, "6", "", "9", "x", "", ""}},
      {"hour -1, blank and two-character digits", {0, -1, " ", "10", "", "05", "", ""}},
  };
  for (const OffKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    FramedConsole framed(clockTime(8, 5, 9));
    runDisplayPass(framed.console, framed.clock);
    drawBigDigits(framed.console, c.reading);
    expectFace(framed.console, "080509");
  }
}

// The tune's notes without its rests: frequency and how long each sounds.
std::vector<std::pair<int, double>> notesOf(const std::vector<FakeMachine::Sound>& sounds) {
  std::vector<std::pair<int, double>> notes;
  for (const FakeMachine::Sound& sound : sounds) {
    if (sound.frequency != 0) {
      notes.emplace_back(sound.frequency, milliseconds(sound.length));
    }
  }
  return notes;
}

void expectChimeNotes(const std::vector<std::pair<int, double>>& notes) {
  ASSERT_EQ(notes.size(), 3u);
  // G, G, E flat of octave 3: 7/8 of a twentieth, a twentieth and an eighth at tempo 60.
  EXPECT_EQ(notes[0].first, 784);
  EXPECT_NEAR(notes[0].second, 175.0, 1.0);
  EXPECT_EQ(notes[1].first, 784);
  EXPECT_NEAR(notes[1].second, 175.0, 1.0);
  EXPECT_EQ(notes[2].first, 622);
  EXPECT_NEAR(notes[2].second, 437.5, 1.0);
}

TEST(HourlyChime, PlaysOnlyWhenMinutesAndSecondsReadZero) {
  struct ChimeCase {
    Duration start;
    const char* time;
    bool plays;
  };
  const std::vector<ChimeCase> cases = {
      {clockTime(13, 0, 0), "13:00:00", true},    {clockTime(0, 0, 0), "00:00:00", true},
      {clockTime(12, 0, 0), "12:00:00", true},    {clockTime(13, 0, 1), "13:00:01", false},
      {clockTime(13, 10, 0), "13:10:00", false},  {clockTime(13, 1, 0), "13:01:00", false},
      {clockTime(12, 59, 59), "12:59:59", false},
  };
  for (const ChimeCase& c : cases) {
    SCOPED_TRACE(c.time);
    FramedConsole framed(c.start);
    runDisplayPass(framed.console, framed.clock);
    ASSERT_EQ(timeLineOf(framed.console), c.time);
    if (c.plays) {
      expectChimeNotes(notesOf(framed.machine.sounds()));
      // The pass goes on only when the tune is over.
      EXPECT_NEAR(milliseconds(framed.machine.elapsed()), 900.0, 1.0);
    } else {
      EXPECT_TRUE(framed.machine.sounds().empty());
    }
  }
}

TEST(HourlyChime, MatchesTheWholeMinutesAndSecondsText) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"00:00", true}, {"00:01", false},  {"10:00", false},    {"01:00", false},
      {"0:00", false}, {"00:00 ", false}, {"00:00:00", false}, {"", false},
  };
  for (const auto& [text, plays] : cases) {
    SCOPED_TRACE("\"" + text + "\"");
    TextConsole console;
    FakeMachine machine(console, clockTime(13, 0, 0));
    SpeakerClock clock(machine, console);
    playHourlyChime(clock, text);
    EXPECT_EQ(!machine.sounds().empty(), plays);
  }
}

TEST(HourlyChime, SoundsOnceAtTheTopOfTheHourAndTheBarEmptiesAfterIt) {
  ClockRun run(clockTime(12, 59, 58));
  run.runFor(4s);
  // 12:59:58 and :59 take half a second and a second; the pass of 13:00:00 starts at 1.5 s.
  expectChimeNotes(notesOf(run.machine().sounds()));
  // One tune, from the one pass: its notes and rests follow each other from 1.5 s.
  std::vector<Duration> startTimes;
  for (const FakeMachine::Sound& sound : run.machine().sounds()) {
    startTimes.push_back(sound.startsAt);
  }
  EXPECT_EQ(startTimes, (std::vector<Duration>{1500ms, 1675ms, 1700ms, 1875ms, 1900ms, 2337500us}));

  // While the tune plays the digits already read 1:00:00, and the last minute's bar still shows.
  const Snapshot* duringTune = run.firstShowing("13:00:00");
  ASSERT_NE(duringTune, nullptr);
  EXPECT_EQ(duringTune->at, 1500ms);
  EXPECT_GT(duringTune->sounds, 0u);
  EXPECT_EQ(rowColours(duringTune->screen, 7), stripColours(59));
  EXPECT_EQ(cellsDrawn(duringTune->screen, 10, 3, 7, 17),
            "               ##\n"
            "               ##\n"
            "               ##\n"
            "               ##\n"
            "               ##\n"
            "               ##\n"
            "               ##\n");

  // After the tune the frame is drawn again: the whole face of 13:00:00, bare strip and all.
  const Snapshot* afterTune = run.lastShowing("13:00:00");
  ASSERT_NE(afterTune, nullptr);
  EXPECT_NEAR(milliseconds(afterTune->at), 2400.0, 1.0);
  expectFace(afterTune->screen, "130000");

  const Snapshot* next = run.firstShowing("13:00:01");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(rowColours(next->screen, 7), stripColours(1));
}

TEST(HourlyChime, NoKeyIsReadDuringSecondZero) {
  struct KeyCase {
    const char* name;
    Duration start;
    Duration keyAt;
    std::string secondZero;
    std::string secondOne;
  };
  const std::vector<KeyCase> cases = {
      {"typed while the chime plays", clockTime(12, 59, 58), 2200ms, "13:00:00", "13:00:01"},
      {"typed at a plain minute turn", clockTime(14, 5, 0), 200ms, "14:05:00", "14:05:01"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClockRun run(c.start);
    run.machine().typeKeyAt(c.keyAt, "x");
    run.runFor(c.keyAt + 1s);
    int waitsWithTheKey = 0;
    for (const Snapshot& snapshot : run.snapshots()) {
      if (snapshot.at >= c.keyAt && timeLineOf(snapshot.screen) == c.secondZero) {
        EXPECT_EQ(snapshot.screen.keysWaiting(), 1u);
        ++waitsWithTheKey;
      }
    }
    EXPECT_GE(waitsWithTheKey, 1);
    const Snapshot* firstOfSecondOne = run.firstShowing(c.secondOne);
    ASSERT_NE(firstOfSecondOne, nullptr);
    EXPECT_EQ(firstOfSecondOne->screen.keysWaiting(), 0u);
  }
}

}  // namespace
