// The clock as a terminal's screen saver: silent across the hour, and the first key, Esc among
// them, ends it at once with status 0 and no question.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/clock_flow.h"
#include "app/saver_machine.h"
#include "services/speaker_clock.h"
#include "tests/support/face.h"
#include "tests/support/fake_machine.h"

TEST(SaverMachine, AnyKeyEndsTheClockAtOnceWithNoQuestionAndNoSound) {
  struct Case {
    const char* label;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"Esc, which would ask the question", "\x1b"},
      {"a letter, which the clock would pass over", "x"},
      {"F1, a key without a character", std::string("\0\x3b", 2)},
      {"the window's close button", std::string("\0\xFF", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TextConsole console;
    // Two seconds before the hour: the chime would sound before the key.
    auto timeline = std::make_unique<FakeMachine>(console, clockTime(16, 59, 58));
    FakeMachine& machine = *timeline;
    machine.typeKeyAt(5200ms, c.key);
    machine.endAt(60s);
    SaverMachine saver(std::move(timeline), console);
    SpeakerClock clock(saver, console);
    int status = -1;
    try {
      runClock(console, clock);
    } catch (const FakeMachine::ProgramEnded& ended) {
      status = ended.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(machine.elapsed(), 5200ms);
    EXPECT_TRUE(machine.sounds().empty()) << machine.sounds().size() << " sounds";
    EXPECT_EQ(timeLineOf(console), "17:00:03");
    EXPECT_EQ(rowCharacters(console, 19).substr(0, 18), " Press Esc to exit");
  }
}
