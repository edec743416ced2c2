// The real binary in tmux in a locale without UTF-8 (LANG=C): the terminal's line-drawing set
// draws the frame and a space on a colour the blocks, so the face is the default one; without
// colours it falls back to ASCII that still reads.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/clock_in_tmux.h"

using namespace std::chrono_literals;

namespace {
class ClockInTheCLocale : public ClockOnFakeTimeTest {};

constexpr const char* cLocale = "LC_ALL=C LANG=C";

// A face text with its frame in ASCII: the lines as '-' and '|' and the corners as '+'.
std::string withAsciiFrame(const std::string& face) {
  const std::vector<std::pair<std::string, std::string>> replacements = {
      {"─", "-"}, {"│", "|"}, {"┌", "+"}, {"┐", "+"}, {"└", "+"}, {"┘", "+"},
  };
  std::string result = face;
  for (const auto& [from, to] : replacements) {
    for (std::size_t at = result.find(from); at != std::string::npos;
         at = result.find(from, at + to.size())) {
      result.replace(at, from.size(), to);
    }
  }
  return result;
}
}  // namespace

TEST_F(ClockInTheCLocale, FaceIsTheWrittenOneCellForCell) {
  struct Case {
    const char* label;
    const char* variables;
    int columns;
    int rows;
  };
  // tmux-256color puts the blocks on their colours behind spaces; linux has 8 colours and shows
  // the bright ones as reversed bold spaces. 80x30 fills the screen to its last column.
  const std::vector<Case> cases = {
      {"tmux-256color", "", 100, 34},
      {"tmux-256color", "", 80, 30},
      {"TERM=linux", "TERM=linux", 100, 34},
      {"TERM=linux", "TERM=linux", 80, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " in " + std::to_string(c.columns) + "x" +
                 std::to_string(c.rows));
    TmuxSession session(c.columns, c.rows,
                        paneAroundClock(clockInPane(std::string(cLocale) + " " + c.variables + " " +
                                                    fakeTimeVariables(frozenMoment))));
    ASSERT_TRUE(session.started()) << session.startError();
    expectFace(session, frozenFace(), "face of 10:07:09");
    expectNothingAroundGrid(session);
  }
}

TEST_F(ClockInTheCLocale, FaceStaysTheWrittenOneAsTheSecondsGoBy) {
  struct Case {
    const char* label;
    const char* variables;
    std::vector<std::string> times;  // the first is where it starts
    const char* golden;
  };
  // Through a change of the seconds' tens, and through a new minute, where the frame is drawn
  // again and the bar empties.
  const std::vector<Case> cases = {
      {"tmux-256color to 10:07:09", "", {"10:07:07", "10:07:08", "10:07:09"}, "100709"},
      {"tmux-256color to 17:46:00", "", {"17:45:58", "17:45:59", "17:46:00"}, "174600"},
      {"TERM=linux to 10:07:09", "TERM=linux", {"10:07:07", "10:07:08", "10:07:09"}, "100709"},
      {"TERM=linux to 17:46:00", "TERM=linux", {"17:45:58", "17:45:59", "17:46:00"}, "174600"},
  };
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("blockclock-locale-" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::create_directories(folder);
  const std::string day = "2026-12-22 ";
  std::vector<std::unique_ptr<TmuxSession>> sessions;
  std::vector<std::string> timeFiles;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    timeFiles.push_back((folder / ("time" + std::to_string(i))).string());
    ASSERT_TRUE(setFakeTime(timeFiles[i], day + cases[i].times[0]));
    sessions.push_back(std::make_unique<TmuxSession>(
        100, 34,
        paneAroundClock(clockInPane(std::string(cLocale) + " " + cases[i].variables + " " +
                                    fakeTimeFileVariables(timeFiles[i])))));
    ASSERT_TRUE(sessions[i]->started()) << sessions[i]->startError();
  }
  for (std::size_t step = 0; step < cases[0].times.size(); ++step) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      ASSERT_TRUE(setFakeTime(timeFiles[i], day + cases[i].times[step]));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].label);
      EXPECT_TRUE(sessions[i]->waitFor([&] {
        return timeLineOf(sessions[i]->captureGrid()) == cases[i].times[step];
      })) << "no Time line of "
          << cases[i].times[step] << "; the pane showed:\n"
          << sessions[i]->lastCapture();
    }
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    expectFace(*sessions[i], goldenFace(cases[i].golden),
               std::string("face of ") + cases[i].golden);
  }
  sessions.clear();
  std::filesystem::remove_all(folder);
}

TEST_F(ClockInTheCLocale, WithoutColoursTheFaceFallsBackToAscii) {
  struct Case {
    const char* label;
    const char* variables;
  };
  // Without colours the blocks are reversed spaces (the pane reader's full blocks), the frame is
  // ASCII, and the strip is a row of ':' under the seconds' blocks.
  const std::vector<Case> cases = {{"TERM=vt100", "TERM=vt100"}, {"NO_COLOR=1", "NO_COLOR=1"}};
  const std::string barAtNine =
      "| " + std::string(8, ':') + copies("█", 9) + std::string(59, ':') + " |";
  const std::string face = withoutColours(
      withRow(withAsciiFrame(frozenFace()), 7, barAtNine, "?." + std::string(76, '?') + ".?"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TmuxSession session(100, 34,
                        paneAroundClock(clockInPane(std::string(cLocale) + " " + c.variables + " " +
                                                    fakeTimeVariables(frozenMoment))));
    ASSERT_TRUE(session.started()) << session.startError();
    expectFace(session, face, "face of 10:07:09 in ASCII");
    expectNothingAroundGrid(session);
  }
}
