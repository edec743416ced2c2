#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "display/text_ops.h"
#include "display/time_reading.h"
#include "services/speaker_clock.h"
#include "services/text_console.h"
#include "tests/support/clock_on_timeline.h"
#include "tests/support/face.h"

namespace {

struct ReadingCase {
  std::string timeText;
  TimeReading reading;
};

TEST(DecomposeTime, EveryFieldOfTheReading) {
  // hour24, hour12, minute tens and ones, second text, second tens and ones, minutes:seconds.
  const std::vector<ReadingCase> cases = {
      {"00:00:00", {0, 0, "0", "0", "00", "0", "0", "00:00"}},
      {"08:05:09", {8, 8, "0", "5", "09", "0", "9", "05:09"}},
      {"12:34:56", {12, 12, "3", "4", "56", "5", "6", "34:56"}},
      {"13:00:00", {13, 1, "0", "0", "00", "0", "0", "00:00"}},
      {"17:45:03", {17, 5, "4", "5", "03", "0", "3", "45:03"}},
      {"23:59:59", {23, 11, "5", "9", "59", "5", "9", "59:59"}},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(c.timeText);
    const TimeReading reading = decomposeTime(c.timeText);
    EXPECT_EQ(reading.hour24, c.reading.hour24);
    EXPECT_EQ(reading.hour12, c.reading.hour12);
    EXPECT_EQ(reading.minuteTens, c.reading.minuteTens);
    EXPECT_EQ(reading.minuteOnes, c.reading.minuteOnes);
    EXPECT_EQ(reading.secondText, c.reading.secondText);
    EXPECT_EQ(reading.secondTens, c.reading.secondTens);
    EXPECT_EQ(reading.secondOnes, c.reading.secondOnes);
    EXPECT_EQ(reading.minuteSecondText, c.reading.minuteSecondText);
  }
}

struct LeadingCase {
  const char* name;
  std::string text;
  int value;
};

TEST(TextOps, LeadingValue) {
  const std::vector<LeadingCase> cases = {
      {"a time text gives its hour", "08:05:09", 8},
      {"reading stops at the colon", "23:59:59", 23},
      {"leading blanks and tabs are skipped", " \t 12:34", 12},
      {"blanks inside the number are skipped too", "1 7:00", 17},
      {"a line end is skipped", "\n5x", 5},
      {"an empty text gives 0", "", 0},
      {"a text that starts with no digit gives 0", ":12", 0},
      {"letters give 0", "abc", 0},
  };
  for (const LeadingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(leadingValue(c.text), c.value);
  }
}

struct EndsCase {
  const char* name;
  std::string text;
  std::size_t n;
  std::string left;
  std::string right;
};

TEST(TextOps, LeftAndRightText) {
  const std::vector<EndsCase> cases = {
      {"five of a time text", "08:05:09", 5, "08:05", "05:09"},
      {"two of a time text", "08:05:09", 2, "08", "09"},
      {"one character", "59", 1, "5", "9"},
      {"n of 0 gives an empty text", "08:05:09", 0, "", ""},
      {"n longer than the text gives the whole text", "0559", 9, "0559", "0559"},
      {"n equal to the length gives the whole text", "0559", 4, "0559", "0559"},
      {"an empty text gives an empty text", "", 3, "", ""},
  };
  for (const EndsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(leftText(c.text, c.n), c.left);
    EXPECT_EQ(rightText(c.text, c.n), c.right);
  }
}

TEST(WriteTimeLine, YellowCaptionAndGreenTimeOnRowOne) {
  ClockOnTimeline run(clockTime(17, 45, 3));
  TextConsole& console = run.console;
  console.setTextMode();

  writeTimeLine(console, run.clock);

  EXPECT_EQ(rowCharacters(console, 1),
            " Time: 17:45:03                                                                 ");
  EXPECT_EQ(rowColours(console, 1),
            ".eeeee.aaaaaaaa.................................................................");
  EXPECT_EQ(console.cursorRow(), 2);
  EXPECT_EQ(console.cursorColumn(), 1);
}

}  // namespace
