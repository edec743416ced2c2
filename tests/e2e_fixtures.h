#pragma once

// What the end-to-end tests of the clock in tmux share: the frozen moment they show and the
// faces expected of it.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "face_text.h"
#include "tmux_session.h"

// A moment a frozen wall clock shows; its face is tests/data/faces/100709.txt.
inline constexpr const char* frozenMoment = "2026-12-22 10:07:09";

inline std::string frozenFace() { return readTestData("faces/100709.txt"); }

// A face text with row 19 replaced: the characters with their trailing blanks dropped, and the
// colours of all 80 cells.
inline std::string withRow19(const std::string& face, const std::string& characters,
                             const std::string& colours) {
  std::istringstream lines(face);
  std::string result;
  std::string line;
  for (int index = 0; std::getline(lines, line); ++index) {
    // Lines 0 to 29 are the characters, 30 the separator, 31 to 60 the colours.
    result += (index == 18 ? characters : index == 49 ? colours : line) + '\n';
  }
  return result;
}

// "Are you sure? " in white, the answers' initials in light red, the rest of them in light cyan.
inline std::string questionFace() {
  return withRow19(frozenFace(), " Are you sure? Yes  No",
                   ".fff.fff.fffff.cbb..cb" + std::string(58, '.'));
}

// The seconds since midnight shown by the Time line on row 1, when row 1 is exactly a Time line:
// "Time: " in yellow from column 2, the time in light green from column 8, nothing else.
inline std::optional<int> timeLineSeconds(const GridCapture& grid) {
  static const std::regex characters(R"( Time: (\d\d):(\d\d):(\d\d) {65})");
  static const std::string colours = ".eeeee.aaaaaaaa" + std::string(65, '.');
  std::smatch time;
  const std::string row = grid.rowCharacters(1);
  if (!std::regex_match(row, time, characters) || grid.rowColours(1) != colours) {
    return std::nullopt;
  }
  return std::stoi(time[1]) * 3600 + std::stoi(time[2]) * 60 + std::stoi(time[3]);
}

// Tests of the clock in tmux at a faked time; they skip where tmux or libfaketime is missing.
class ClockOnFakeTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = whyNoFakeTimeSession(); !why.empty()) {
      GTEST_SKIP() << why;
    }
  }

  // Waits for the grid to read `face`; a failure names the face and shows how it differed.
  static void expectFace(TmuxSession& session, const std::string& face, const std::string& name,
                         std::chrono::milliseconds timeout = defaultWait) {
    std::string differences;
    EXPECT_TRUE(waitForFaceText(session, face, differences, timeout))
        << "not the " << name << ":\n"
        << differences << "the pane showed:\n"
        << session.lastCapture();
  }
};
