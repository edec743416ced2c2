#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/text_console.h"
#include "tests/support/clock_on_timeline.h"
#include "tests/support/face.h"
#include "web/web_taps.h"

namespace {
using Duration = Machine::Duration;

// The screen the clock last showed at or before `at`.
const TextConsole& shownAt(const ClockOnTimeline& run, Duration at) {
  const Snapshot* last = nullptr;
  for (const Snapshot& snapshot : run.screens()) {
    if (snapshot.at <= at) {
      last = &snapshot;
    }
  }
  EXPECT_NE(last, nullptr);
  return last->screen;
}

struct TapCase {
  const char* label;
  Duration at;  // which screen: the clock, the question or the credit
  int row;
  int column;
  std::string keyText;
};

// The real clock and its real question, so that a question drawn anew elsewhere is noticed.
TEST(WebTaps, ATapIsEscOnTheClockAndAnAnswerOnTheQuestion) {
  ClockOnTimeline run(clockTime(10, 0, 20, 100ms));
  run.keepScreens();
  run.machine.typeKeyAt(2s, "\x1b");
  run.machine.typeKeyAt(4s, "\x82");  // the credit, over the question
  run.runClockUntil(5s);
  const Duration clock = 1s;
  const Duration question = 3s;
  const Duration credit = 4500ms;
  ASSERT_EQ(rowCharacters(shownAt(run, question), 19).substr(0, 23), " Are you sure? Yes  No ");
  ASSERT_EQ(rowCharacters(shownAt(run, credit), 19).substr(0, 16), " Blockclock Team");

  const std::vector<TapCase> cases = {
      {"clock: the big digits", clock, 12, 30, "\x1b"},
      {"clock: where Yes will be", clock, 19, 16, "\x1b"},
      {"clock: beside the picture", clock, 0, 0, "\x1b"},
      {"question: the Y", question, 19, 16, "y"},
      {"question: the s of Yes", question, 19, 18, "y"},
      {"question: just above Yes", question, 18, 17, "y"},
      {"question: just below Yes", question, 20, 16, "y"},
      // A finger's target: ten columns, from the "sure" to the first blank after Yes, and five
      // rows, from the blank under the digits to the second row under the question.
      {"question: the blank before Yes", question, 19, 15, "y"},
      {"question: the blank after Yes", question, 19, 19, "y"},
      {"question: the s of sure", question, 19, 10, "y"},
      {"question: two rows above, at the left", question, 17, 10, "y"},
      {"question: two rows below, at the right", question, 21, 19, "y"},
      {"question: the blank before No", question, 19, 20, "n"},
      {"question: the N", question, 19, 21, "n"},
      {"question: the o of No", question, 19, 22, "n"},
      {"question: two rows above No", question, 17, 21, "n"},
      {"question: the words of the question", question, 19, 5, "n"},
      {"question: the blank before sure", question, 19, 9, "n"},
      {"question: the digits' last row, above Yes", question, 16, 16, "n"},
      {"question: three rows below Yes", question, 22, 16, "n"},
      {"question: the big digits", question, 12, 30, "n"},
      {"question: beside the picture", question, 0, 0, "n"},
      {"credit: where Yes was", credit, 19, 16, "\x1b"},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(keyTextForTap(shownAt(run, c.at), c.row, c.column), c.keyText);
  }
}

// With a count on the face, a tap on its digits pauses it or lets it go; anywhere else a tap asks
// the question as ever, and the question's taps are its own.
TEST(WebTaps, WithACountATapOnTheDigitsIsSpace) {
  ClockOnTimeline run(clockTime(10, 0, 20, 100ms));
  run.face.count = CountMode::stopwatch;
  run.keepScreens();
  run.machine.typeKeyAt(2s, "\x1b");
  run.runClockUntil(3s);
  const Duration clock = 1s;
  const Duration question = 2500ms;
  ASSERT_EQ(rowCharacters(shownAt(run, question), 19).substr(0, 23), " Are you sure? Yes  No ");

  const std::vector<TapCase> cases = {
      {"the hours' tens", clock, 12, 5, " "},
      {"the seconds' ones, the digits' last row", clock, 16, 75, " "},
      {"the colon", clock, 11, 27, " "},
      {"the row above the digits", clock, 9, 40, " "},
      {"the row below the digits", clock, 17, 40, " "},
      {"the seconds bar", clock, 7, 40, "\x1b"},
      {"the rule under the digits", clock, 18, 40, "\x1b"},
      {"the Time line", clock, 1, 10, "\x1b"},
      {"beside the picture", clock, 0, 0, "\x1b"},
      {"question: the digits", question, 12, 30, "n"},
      {"question: the Y", question, 19, 16, "y"},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(keyTextForTap(shownAt(run, c.at), c.row, c.column, true), c.keyText);
  }
}
}  // namespace
