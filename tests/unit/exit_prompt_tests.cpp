#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "dialog/exit_prompt.h"
#include "services/speaker_clock.h"
#include "services/text_console.h"
#include "tests/support/clock_on_timeline.h"
#include "tests/support/face.h"

namespace {
using Duration = Machine::Duration;

// A span of clock ticks, 1/18.2 s each.
Duration ticks(int count) {
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(count / 18.2));
}

long wholeTicks(Duration span) {
  return std::lround(std::chrono::duration<double>(span).count() * 18.2);
}

// A queued sound as heard: when (in ticks since the start of the timeline), how high, how long.
struct HeardTone {
  long atTick;
  int frequency;
  long lengthTicks;
  bool operator==(const HeardTone&) const = default;
};

std::ostream& operator<<(std::ostream& out, const HeardTone& tone) {
  return out << "{at " << tone.atTick << ", " << tone.frequency << " Hz, " << tone.lengthTicks
             << " ticks}";
}

std::vector<HeardTone> heardTones(const FakeMachine& machine) {
  std::vector<HeardTone> heard;
  for (const FakeMachine::Sound& sound : machine.sounds()) {
    heard.push_back({wholeTicks(sound.startsAt), sound.frequency, wholeTicks(sound.length)});
  }
  return heard;
}

// A row as rowCharacters or rowColours shows it, filled out to 80 columns.
std::string characterRow(std::string start) {
  start.resize(consoleColumns, ' ');
  return start;
}
std::string colourRow(std::string start) {
  start.resize(consoleColumns, '.');
  return start;
}

const std::string blankRow = characterRow("");
const std::string blankFace = [] {
  std::string face;
  for (int row = 1; row <= consoleRows; ++row) {
    face += blankRow + '\n';
  }
  return face;
}();

// Row 19 as the frame leaves it, with a mark just past the question's last cell to show what the
// dialog does not touch.
const std::string captionRow = characterRow(" Press Esc to exit    #");
const std::string captionColours = colourRow(".11111.111.11.1111....7");

const std::string questionRow = characterRow(" Are you sure? Yes  No#");
const std::string questionColours = colourRow(".fff.fff.fffff.cbb..cb7");

const std::string creditRow = characterRow(" Blockclock Team  clock@example.org");
const std::string creditColours = colourRow(".eeeeeeeeee.eeee..ddddddddddddddddd");

// Row 19 as the frame leaves it, for the dialog on its own.
void drawCaption(TextConsole& console) {
  console.setTextMode();
  console.moveCursor(19, 2);
  console.setColour(1);
  console.writeText("Press Esc to exit");
  console.moveCursor(19, 23);
  console.setColour(7);
  console.writeText("#");
}

// The dialog on its own opens at noon; the whole clock starts ten seconds before one o'clock.
constexpr Duration dialogStart = clockTime(12, 0, 0);
constexpr Duration clockStart = clockTime(12, 59, 50);
}  // namespace

TEST(ClassifyAnswer, WholeKeyTexts) {
  struct Case {
    const char* label;
    std::string keyText;
    ExitAnswer answer;
  };
  const std::vector<Case> cases = {
      {"y", "y", ExitAnswer::farewell},
      {"Y", "Y", ExitAnswer::farewell},
      {"n", "n", ExitAnswer::decline},
      {"N", "N", ExitAnswer::decline},
      {"e acute, code 130", std::string(1, '\x82'), ExitAnswer::credit},
      {"the window's close request", std::string("\0\xFF", 2), ExitAnswer::farewell},
      {"Esc", std::string(1, '\x1b'), ExitAnswer::stay},
      {"Enter", std::string(1, '\r'), ExitAnswer::stay},
      {"digit 1", "1", ExitAnswer::stay},
      {"other letter q", "q", ExitAnswer::stay},
      {"no key", "", ExitAnswer::stay},
      {"cursor up, no character", std::string("\0H", 2), ExitAnswer::stay},
      {"code 0 then y", std::string("\0y", 2), ExitAnswer::stay},
      {"code 0 then e acute", std::string("\0\x82", 2), ExitAnswer::stay},
      {"y twice", "yy", ExitAnswer::stay},
      {"e acute twice", std::string(2, '\x82'), ExitAnswer::stay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(classifyAnswer(c.keyText), c.answer);
  }
}

TEST(ExitPrompt, RisingTonesThenQuestionOverTheCaption) {
  ClockOnTimeline bench(dialogStart);
  drawCaption(bench.console);
  EXPECT_EQ(rowCharacters(bench.console, 19), captionRow);
  EXPECT_EQ(rowColours(bench.console, 19), captionColours);

  EXPECT_EQ(bench.run(runExitPrompt), Ending::runOver);

  EXPECT_EQ(heardTones(bench.machine),
            (std::vector<HeardTone>{{0, 1000, 1}, {1, 2000, 1}, {2, 3000, 1}}));
  EXPECT_EQ(rowCharacters(bench.console, 19), questionRow);
  EXPECT_EQ(rowColours(bench.console, 19), questionColours);
  EXPECT_EQ(rowCharacters(bench.console, 18), blankRow);
  EXPECT_EQ(rowCharacters(bench.console, 20), blankRow);
  // The last piece ends the line.
  EXPECT_EQ(bench.console.cursorRow(), 20);
  EXPECT_EQ(bench.console.cursorColumn(), 1);
}

TEST(ExitPrompt, OtherKeysAreDroppedAndTheLoopSleepsBetweenThem) {
  ClockOnTimeline bench(dialogStart);
  drawCaption(bench.console);
  const std::vector<std::string> idleKeys = {
      std::string(1, '\x1b'), std::string(1, '\r'),  "1",  "q",
      std::string("\0H", 2),  std::string("\0y", 2), "yy",
  };
  Duration at = 1s;
  for (const std::string& key : idleKeys) {
    bench.machine.typeKeyAt(at, key);
    at += 1min;
  }

  // No answer comes in ten minutes of the timeline: it runs out while the question waits.
  EXPECT_EQ(bench.run(runExitPrompt), Ending::runOver);

  EXPECT_EQ(bench.machine.elapsed(), 10min);
  // At most one wait for each key typed, besides the two between the rising tones and the last.
  EXPECT_LE(bench.machine.waits(), static_cast<int>(idleKeys.size()) + 3);
  EXPECT_FALSE(bench.console.keyWaiting());
  EXPECT_EQ(heardTones(bench.machine),
            (std::vector<HeardTone>{{0, 1000, 1}, {1, 2000, 1}, {2, 3000, 1}}));
  EXPECT_EQ(rowCharacters(bench.console, 19), questionRow);
  EXPECT_EQ(rowColours(bench.console, 19), questionColours);
}

TEST(ExitPrompt, YesClearsTheScreenSoundsTheFarewellAndEnds) {
  for (const char* yes : {"y", "Y"}) {
    SCOPED_TRACE(yes);
    ClockOnTimeline bench(dialogStart);
    drawCaption(bench.console);
    bench.machine.typeKeyAt(1s, yes);  // 18.2 ticks
    std::string faceAtFirstWait;
    std::size_t soundsAtFirstWait = 0;
    bench.machine.onWait([&](Duration now) {
      if (now >= 1s && faceAtFirstWait.empty()) {
        faceAtFirstWait = faceOf(bench.console).characters;
        soundsAtFirstWait = bench.machine.sounds().size();
      }
    });

    EXPECT_EQ(bench.run(runExitPrompt), Ending::programEnded);

    EXPECT_EQ(bench.exitStatus(), 0);
    EXPECT_EQ(faceAtFirstWait, blankFace);
    // The rising tones and the first farewell tone: the screen was blank before it played on.
    EXPECT_EQ(soundsAtFirstWait, 4u);
    EXPECT_EQ(heardTones(bench.machine), (std::vector<HeardTone>{{0, 1000, 1},
                                                                 {1, 2000, 1},
                                                                 {2, 3000, 1},
                                                                 {18, 2000, 10},
                                                                 {28, 1500, 10},
                                                                 {38, 1000, 15}}));
    // The pause of 2 seconds (36 ticks) starts as the last tone does, which plays on into it.
    EXPECT_EQ(wholeTicks(bench.machine.elapsed()), 18 + 20 + 36);
    EXPECT_EQ(bench.machine.silences(), 1);
  }
}

TEST(ExitPrompt, KeyDuringTheFarewellPauseEndsAtOnce) {
  ClockOnTimeline bench(dialogStart);
  drawCaption(bench.console);
  bench.machine.typeKeyAt(1s, "y");
  // The farewell tones take 20 ticks after the y, to about 2.1 s; the pause would last to 4.1 s.
  bench.machine.typeKeyAt(3s, "q");

  EXPECT_EQ(bench.run(runExitPrompt), Ending::programEnded);

  EXPECT_EQ(bench.exitStatus(), 0);
  EXPECT_EQ(bench.machine.elapsed(), 3s);
}

TEST(ExitPrompt, NoSoundsFallingTonesOverTheQuestionAndReturns) {
  for (const char* no : {"n", "N"}) {
    SCOPED_TRACE(no);
    ClockOnTimeline bench(dialogStart);
    drawCaption(bench.console);
    bench.machine.typeKeyAt(1s, no);
    std::vector<std::string> row19AtWaitsAfterAnswer;
    bench.machine.onWait([&](Duration now) {
      if (now >= 1s) {
        row19AtWaitsAfterAnswer.push_back(rowCharacters(bench.console, 19));
      }
    });

    EXPECT_EQ(bench.run(runExitPrompt), Ending::returned);

    EXPECT_EQ(heardTones(bench.machine), (std::vector<HeardTone>{{0, 1000, 1},
                                                                 {1, 2000, 1},
                                                                 {2, 3000, 1},
                                                                 {18, 3000, 1},
                                                                 {19, 2000, 1},
                                                                 {20, 1000, 1}}));
    // It returns as the last tone starts.
    EXPECT_EQ(wholeTicks(bench.machine.elapsed()), 20);
    EXPECT_EQ(row19AtWaitsAfterAnswer, (std::vector<std::string>{questionRow, questionRow}));
    // The clock's restart clears the question, not the dialog.
    EXPECT_EQ(rowCharacters(bench.console, 19), questionRow);
    EXPECT_EQ(rowColours(bench.console, 19), questionColours);
  }
}

TEST(ExitPrompt, CreditShowsForThreeSecondsThenReturns) {
  ClockOnTimeline bench(dialogStart);
  drawCaption(bench.console);
  bench.machine.typeKeyAt(1s, std::string(1, '\x82'));
  std::string row19DuringPause;
  std::string coloursDuringPause;
  bench.machine.onWait([&](Duration now) {
    if (now >= 1s && row19DuringPause.empty()) {
      row19DuringPause = rowCharacters(bench.console, 19);
      coloursDuringPause = rowColours(bench.console, 19);
    }
  });

  EXPECT_EQ(bench.run(runExitPrompt), Ending::returned);

  EXPECT_EQ(row19DuringPause, creditRow);
  EXPECT_EQ(coloursDuringPause, creditColours);
  EXPECT_EQ(wholeTicks(bench.machine.elapsed() - 1s), 55);
  EXPECT_EQ(heardTones(bench.machine),
            (std::vector<HeardTone>{{0, 1000, 1}, {1, 2000, 1}, {2, 3000, 1}}));
  EXPECT_EQ(bench.console.cursorRow(), 20);
  EXPECT_EQ(bench.console.cursorColumn(), 1);
}

TEST(ExitPrompt, KeyDuringTheCreditCutsItShortAndStaysQueued) {
  ClockOnTimeline bench(dialogStart);
  drawCaption(bench.console);
  bench.machine.typeKeyAt(1s, std::string(1, '\x82'));
  bench.machine.typeKeyAt(2s, std::string(1, '\x1b'));

  EXPECT_EQ(bench.run(runExitPrompt), Ending::returned);

  EXPECT_EQ(bench.machine.elapsed(), 2s);
  EXPECT_EQ(rowCharacters(bench.console, 19), creditRow);
  ASSERT_EQ(bench.console.keysWaiting(), 1u);
  EXPECT_EQ(bench.console.readKey(), std::string(1, '\x1b'));
}

TEST(ClockRun, EscOpensTheQuestionAndSleepsUntilAnAnswer) {
  ClockOnTimeline run(clockStart);
  run.machine.typeKeyAt(5s, std::string(1, '\x1b'));

  EXPECT_EQ(run.runClockUntil(10min), Ending::runOver);

  EXPECT_EQ(run.machine.elapsed(), 10min);
  // About two waits a second before the Esc, two between the rising tones, one for the answer.
  EXPECT_LT(run.machine.waits(), 30);
  EXPECT_EQ(heardTones(run.machine),
            (std::vector<HeardTone>{{91, 1000, 1}, {92, 2000, 1}, {93, 3000, 1}}));
  EXPECT_EQ(rowCharacters(run.console, 19), characterRow(" Are you sure? Yes  No"));
  EXPECT_EQ(rowColours(run.console, 19), colourRow(".fff.fff.fffff.cbb..cb"));
}

TEST(ClockRun, CreditKeyWhileTheClockRunsDoesNothing) {
  ClockOnTimeline run(clockStart);
  run.machine.typeKeyAt(2s, std::string(1, '\x82'));

  EXPECT_EQ(run.runClockUntil(5s), Ending::runOver);

  EXPECT_TRUE(run.machine.sounds().empty());
  EXPECT_EQ(rowCharacters(run.console, 19).find("Blockclock Team"), std::string::npos);
}

TEST(ClockRun, HourTurningWhileTheQuestionShowsGivesNoChime) {
  ClockOnTimeline run(clockStart);
  run.machine.typeKeyAt(5s, std::string(1, '\x1b'));  // 12:59:55
  run.machine.typeKeyAt(10s, "q");                    // 13:00:00
  run.machine.typeKeyAt(20s, "1");                    // 13:00:10
  run.machine.typeKeyAt(40s, "n");                    // 13:00:30
  run.keepScreens();

  EXPECT_EQ(run.runClockUntil(40s + 300ms), Ending::runOver);

  // Only the dialog's own tones: 5 s is 91 ticks, 40 s is 728.
  EXPECT_EQ(heardTones(run.machine), (std::vector<HeardTone>{{91, 1000, 1},
                                                             {92, 2000, 1},
                                                             {93, 3000, 1},
                                                             {728, 3000, 1},
                                                             {729, 2000, 1},
                                                             {730, 1000, 1}}));
  // The face as the question first waits for an answer (past the waits between the rising tones,
  // at 55 and 110 ms), and at each idle key after it.
  std::vector<std::string> facesWhileAsking;
  for (const Snapshot& snapshot : run.screens()) {
    if (snapshot.at > 5s + 100ms && snapshot.at < 40s) {
      const Face face = faceOf(snapshot.screen);
      facesWhileAsking.push_back(face.characters + face.colours);
    }
  }
  ASSERT_EQ(facesWhileAsking.size(), 3u);
  EXPECT_EQ(facesWhileAsking[1], facesWhileAsking[0]);
  EXPECT_EQ(facesWhileAsking[2], facesWhileAsking[0]);
  EXPECT_EQ(facesWhileAsking[0].substr(0, consoleColumns), characterRow(" Time: 12:59:55"));
  // After n the clock runs again from a cleared screen, at the new time.
  EXPECT_EQ(rowCharacters(run.console, 1), characterRow(" Time: 13:00:30"));
}

TEST(ClockRun, CreditThenEscDuringItOpensTheQuestionAgain) {
  ClockOnTimeline run(clockStart);
  run.machine.typeKeyAt(5s, std::string(1, '\x1b'));
  run.machine.typeKeyAt(10s, std::string(1, '\x82'));
  // 20 ticks into the credit's 55: the restarted clock's first key test takes this Esc.
  run.machine.typeKeyAt(10s + ticks(20), std::string(1, '\x1b'));

  EXPECT_EQ(run.runClockUntil(20s), Ending::runOver);

  EXPECT_EQ(heardTones(run.machine), (std::vector<HeardTone>{{91, 1000, 1},
                                                             {92, 2000, 1},
                                                             {93, 3000, 1},
                                                             {202, 1000, 1},
                                                             {203, 2000, 1},
                                                             {204, 3000, 1}}));
  EXPECT_EQ(rowCharacters(run.console, 19), characterRow(" Are you sure? Yes  No"));
}

TEST(ClockRun, EscThenNoBringsTheWholeFaceBack) {
  ClockOnTimeline run(clockStart);
  run.machine.typeKeyAt(5s, std::string(1, '\x1b'));
  run.machine.typeKeyAt(10s, "n");

  EXPECT_EQ(run.runClockUntil(11s), Ending::runOver);

  EXPECT_EQ(rowCharacters(run.console, 19), characterRow(" Press Esc to exit"));
  EXPECT_EQ(rowColours(run.console, 19), colourRow(".11111.111.11.1111"));
}
