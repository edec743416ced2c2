// The real binary in tmux with the face's options, on a fake wall time: the 24-hour faces cell for
// cell at 80x30 and at 80x24, the date in two languages across midnight and the new year, a
// named zone, the digits' colour, and the alarm as the speaker plays it through SDL's disk
// driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/clock_in_tmux.h"
#include "tests/support/sound_capture.h"

using namespace std::chrono_literals;

namespace {

class FaceOptionsOnFakeTime : public ClockOnFakeTimeTest {};

// The Time line's row as it reads, without its trailing blanks.
std::string rowOne(const Face& grid) {
  std::string row = grid.rowCharacters(1);
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

// The time on the Time line, or nothing before the clock has drawn it.
std::string timeOn(const Face& grid) {
  const std::string row = rowOne(grid);
  return row.rfind(" Time: ", 0) == 0 && row.size() >= 15 ? row.substr(7, 8) : std::string();
}

TEST_F(FaceOptionsOnFakeTime, TwentyFourHourFacesInTheFullAndTheShortTerminal) {
  struct Case {
    const char* moment;
    const char* name;
  };
  // Seconds "00" redraw the frame over and over: their faces hold all the same, the bar empty.
  const std::vector<Case> cases = {
      {"2026-12-22 00:00:00", "000000"}, {"2026-12-22 09:05:03", "090503"},
      {"2026-12-22 12:00:00", "120000"}, {"2026-12-22 13:59:59", "135959"},
      {"2026-12-22 23:59:59", "235959"},
  };
  // All side by side, then each read in turn.
  std::vector<std::unique_ptr<TmuxSession>> full;
  std::vector<std::unique_ptr<TmuxSession>> shorter;
  for (const Case& c : cases) {
    for (auto* sessions : {&full, &shorter}) {
      sessions->push_back(std::make_unique<TmuxSession>(
          80, sessions == &full ? 30 : 24,
          paneAroundClock(clockInPane(fakeTimeVariables(c.moment), "--mute --24-hour"))));
      ASSERT_TRUE(sessions->back()->started()) << sessions->back()->startError();
    }
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].moment);
    const std::string name = std::string(cases[i].name) + "-24-hour";
    expectFace(*full[i], goldenFace(name), "face of tests/data/faces/" + name + ".txt");
    expectScreen(*shorter[i], name + "-80x24");
  }
}

TEST_F(FaceOptionsOnFakeTime, TwentyFourHourMidnightLeavesNothingBehind) {
  TmuxSession session(
      80, 30,
      paneAroundClock(clockInPane(fakeTimeVariables("@2026-12-22 23:59:58"), "--mute --24-hour")));
  ASSERT_TRUE(session.started()) << session.startError();
  expectFace(session, goldenFace("235959-24-hour"), "face of 23:59:59");
  expectFace(session, goldenFace("000000-24-hour"), "face of 00:00:00 drawn over 23:59:59");
}

TEST_F(FaceOptionsOnFakeTime, TheDateInTheLocalesWordsTurnsWithTheTimeLine) {
  struct Case {
    const char* locale;
    std::string before;  // on 31 December, ending at column 79
    std::string after;   // on 1 January
  };
  const std::vector<Case> written = {
      {"C.UTF-8", "Thursday 31 December 2026", "Friday 1 January 2027"},
      {"de_DE.UTF-8", "Donnerstag 31 Dezember 2026", "Freitag 1 Januar 2027"},
      // Words with letters the face's code page lacks: the date in numbers, never a '?'.
      {"ru_RU.UTF-8", "2026-12-31", "2027-01-01"},
      {"ja_JP.UTF-8", "2026-12-31", "2027-01-01"},
  };
  // tools/bootstrap makes these locales; where nobody did, only C.UTF-8 is sure to be there.
  std::vector<Case> cases;
  for (const Case& c : written) {
    if (std::setlocale(LC_TIME, c.locale) == nullptr) {
      std::cerr << c.locale << " is missing (tools/bootstrap test makes it): not checked\n";
    } else {
      cases.push_back(c);
    }
  }
  std::setlocale(LC_TIME, "C");
  std::vector<std::unique_ptr<TmuxSession>> sessions;
  for (const Case& c : cases) {
    sessions.push_back(std::make_unique<TmuxSession>(
        80, 30,
        paneAroundClock(clockInPane(
            fakeTimeVariables("@2026-12-31 23:59:58") + " LC_ALL=" + c.locale + " LANG=" + c.locale,
            "--mute --date"))));
    ASSERT_TRUE(sessions.back()->started()) << sessions.back()->startError();
  }
  // Every row read in each pane until the new year's second second: each must be the time with
  // its own date.
  std::vector<std::vector<std::string>> seenIn(cases.size());
  std::vector<TmuxSession*> panes;
  for (const auto& session : sessions) {
    panes.push_back(session.get());
  }
  watchPanes(
      panes,
      [&](std::size_t i, const Face& grid) {
        const std::string row = rowOne(grid);
        if (seenIn[i].empty() || seenIn[i].back() != row) {
          seenIn[i].push_back(row);
        }
        return row.rfind(" Time: 00:00:01", 0) == 0;
      },
      8s);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.locale);
    const std::vector<std::string>& seen = seenIn[i];
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().rfind(" Time: 00:00:01", 0), 0U) << seen.back();
    bool sawBefore = false;
    bool sawAfter = false;
    for (const std::string& row : seen) {
      const std::string time = row.size() >= 15 ? row.substr(7, 8) : std::string();
      const std::string& date = time.rfind("23:", 0) == 0 ? c.before : c.after;
      EXPECT_EQ(row, " Time: " + time + std::string(79 - 15 - date.size(), ' ') + date);
      (date == c.before ? sawBefore : sawAfter) = true;
    }
    EXPECT_TRUE(sawBefore && sawAfter) << testing::PrintToString(seen);
    // "Time: " in yellow; the time and the date in light green.
    std::string dateColours;
    for (const char character : c.after) {
      dateColours += character == ' ' ? '.' : 'a';
    }
    EXPECT_EQ(sessions[i]->captureGrid().rowColours(1),
              ".eeeee.aaaaaaaa" + std::string(79 - 15 - c.after.size(), '.') + dateColours + ".");
  }
}

TEST_F(FaceOptionsOnFakeTime, ANamedZonesTimeWithItsNameAndTheDigitsInTheirColour) {
  // 10:07:09 in UTC is 19:07:09 in Tokyo; TZ stays as it was for everything else.
  TmuxSession session(80, 30,
                      paneAroundClock(clockInPane(fakeTimeVariables(frozenMoment),
                                                  "--mute --zone Asia/Tokyo --colour yellow")));
  ASSERT_TRUE(session.started()) << session.startError();
  // The golden 19:28:11 face is of another second; the rows that matter are written here.
  std::string expected;
  EXPECT_TRUE(session.waitFor([&] {
    const Face grid = session.captureGrid();
    return rowOne(grid) == " Time: 19:07:09 Asia/Tokyo" &&
           grid.rowColours(1) == ".eeeee.aaaaaaaa.eeeeeeeeee" + std::string(54, '.') &&
           grid.rowColours(10) == "........." + std::string(10, 'e') + "......" +
                                      std::string(10, 'e') + "..." + std::string(10, 'e') +
                                      "......" + std::string(10, 'e') + "..." +
                                      std::string(10, 'e') + "...";
  })) << session.lastCapture();
}

// The alarm's tune as the speaker plays it, written down by hand: G E D C D E G E D C D in eighths
// of tempo 150 (7/8 of 0.2 s sounding), then a held E.
std::vector<ExpectedPiece> alarmTune() {
  std::vector<ExpectedPiece> tune;
  for (const int frequency : {784, 659, 587, 523, 587, 659, 784, 659, 587, 523, 587}) {
    tune.push_back({frequency, 175});
    tune.push_back({0, 25});
  }
  tune.push_back({659, 350});
  return tune;
}

// The tones alone, as heard, of the pieces heard.
std::vector<HeardPiece> tonesHeard(const std::string& path) {
  return tonesOf(splitIntoPieces(readDiskAudio(path)));
}

TEST_F(FaceOptionsOnFakeTime, TheAlarmRingsItsTuneStopsForAKeyAndRingsAMinuteAtMost) {
  struct Run {
    const char* label;
    std::string variables;  // the time and the zone
    std::string arguments;
    std::unique_ptr<ScratchFile> audio;
    std::unique_ptr<TmuxSession> session;
  };
  std::vector<Run> runs;
  runs.push_back({"a key stops it", fakeTimeVariables("@2026-12-22 07:29:58"), "--alarm 07:30",
                  nullptr, nullptr});
  // Berlin springs from 02:00 to 03:00 at 01:00 UTC on 2026-03-29; started at 01:59:57 CET.
  runs.push_back({"02:30 rings at 03:00 the night the clocks skip it, for a minute",
                  fakeTimeVariables("@1774745997") + " FAKETIME_FMT=%s TZ=Europe/Berlin",
                  "--alarm 02:30", nullptr, nullptr});
  runs.push_back({"started after its minute", fakeTimeVariables("@2026-12-22 07:30:10"),
                  "--alarm 07:30", nullptr, nullptr});
  runs.push_back({"muted, at the top of the hour", fakeTimeVariables("@2026-12-22 12:59:58"),
                  "--mute --alarm 13:00", nullptr, nullptr});
  for (Run& run : runs) {
    run.audio = std::make_unique<ScratchFile>("alarm.raw");
    // The minute's ringing and the device's closing after it outlast the usual server.
    run.session = std::make_unique<TmuxSession>(
        80, 30,
        paneAroundClock(clockInPane(diskAudioVariables(run.audio->path()) + " " + run.variables,
                                    run.arguments)),
        std::chrono::seconds(120));
    ASSERT_TRUE(run.session->started()) << run.label << ": " << run.session->startError();
  }

  const auto deviceOpened = [](const Run& run) {
    return std::filesystem::exists(run.audio->path());
  };
  // Each pane watched in turn: the last second shown without sound and the first shown with it;
  // the key goes to the first clock as soon as it shows the alarm's second second.
  struct Seen {
    std::string lastQuiet;
    std::optional<std::chrono::steady_clock::time_point> deviceSeen;
    std::string firstRinging;
    std::string last;
  };
  std::vector<Seen> seen(runs.size());
  const std::vector<std::string> enough = {"07:30:04", "03:00:04", "07:30:14", "13:00:04"};
  bool keySent = false;
  std::vector<TmuxSession*> panes;
  for (const Run& run : runs) {
    panes.push_back(run.session.get());
  }
  watchPanes(
      panes,
      [&](std::size_t i, const Face& grid) {
        const std::string time = timeOn(grid);
        if (time.empty()) {
          return false;
        }
        Seen& pane = seen[i];
        pane.last = time;
        // The pass that starts the alarm draws its second into the console and queues the tune;
        // the terminal shows that second when the pass is over, which may be a moment after the
        // device opened. The second shown a quarter of a second later is the ringing's own.
        const auto now = std::chrono::steady_clock::now();
        if (!deviceOpened(runs[i])) {
          pane.lastQuiet = time;
        } else if (!pane.deviceSeen) {
          pane.deviceSeen = now;
        } else if (pane.firstRinging.empty() && now - *pane.deviceSeen >= 250ms) {
          pane.firstRinging = time;
        }
        if (i == 0 && !keySent && time >= "07:30:01") {
          // A second after the alarm began: 07:30:00 reads from 07:29:59.5 on.
          keySent = runs[0].session->sendKeys({"x"});
        }
        return time >= enough[i];
      },
      15s);
  // The last second before the minute, and the minute's first second. (Muted, the chime's 0.9 s
  // come first, within 13:00:00.)
  const std::vector<std::pair<std::string, std::string>> minutes = {
      {"07:29:59", "07:30:00"}, {"01:59:59", "03:00:00"}, {}, {"12:59:59", "13:00:00"}};
  for (std::size_t i : {0U, 1U, 3U}) {
    SCOPED_TRACE(runs[i].label);
    // Silent before the minute, ringing from the pass that first reads it: the device opens a
    // moment after that pass has drawn the minute, so a pane read in between shows it silent.
    EXPECT_GE(seen[i].lastQuiet, minutes[i].first);
    EXPECT_LE(seen[i].lastQuiet, minutes[i].second) << "still silent after the minute's second";
    EXPECT_GE(seen[i].firstRinging, minutes[i].second) << "sound before the minute";
    EXPECT_LE(seen[i].firstRinging, minutes[i].second.substr(0, 7) + "1")
        << "no sound within a second of the minute";
    EXPECT_GE(seen[i].last, enough[i]) << "the face did not go on";
  }

  // The key stopped it at once, and the clock went on; once the device has closed, the file
  // holds the tune from its start up to the key.
  {
    Run& run = runs[0];
    SCOPED_TRACE(run.label);
    TmuxSession& session = *run.session;
    ASSERT_TRUE(keySent);
    const pid_t clock = session.waitForProcess("blockclock");
    EXPECT_EQ(session.captureGrid().rowCharacters(19).substr(1, 17), "Press Esc to exit");
    expectAudioDeviceClosed(session, clock, run.audio->path());
    const std::vector<HeardPiece> tones = tonesHeard(run.audio->path());
    // A second and a little of the tune, five notes of 0.2 s or a few more: its first notes, cut
    // off within moments of the key.
    ASSERT_GE(tones.size(), 5U) << describeSound(tones);
    const std::vector<ExpectedPiece> tune = alarmTune();
    std::vector<ExpectedPiece> firstNotes;
    for (const ExpectedPiece& piece : tune) {
      if (piece.frequency != 0 && firstNotes.size() < 5) {
        firstNotes.push_back(piece);
      }
    }
    EXPECT_EQ(
        soundDifferences(firstNotes, std::vector<HeardPiece>(tones.begin(), tones.begin() + 5)),
        "");
    EXPECT_LE(tones.size(), 10U) << describeSound(tones);
    EXPECT_TRUE(processRunning(clock));
  }

  // Muted, the chime's 0.9 s passed silently, and then the alarm's tune sounded.
  {
    const Run& run = runs[3];
    SCOPED_TRACE(run.label);
    const std::vector<HeardPiece> tones = tonesHeard(run.audio->path());
    ASSERT_GE(tones.size(), 3U) << describeSound(tones);
    EXPECT_EQ(soundDifferences({{784, 175}, {659, 175}, {587, 175}},
                               std::vector<HeardPiece>(tones.begin(), tones.begin() + 3)),
              "");
  }

  // Started after its minute, it stays silent that day.
  EXPECT_FALSE(deviceOpened(runs[2])) << runs[2].label;

  // Left alone it rings a minute, fifteen times its tune, while the face keeps the time. The hour
  // that begins at 03:00:00 chimes first.
  {
    Run& run = runs[1];
    SCOPED_TRACE(run.label);
    TmuxSession& session = *run.session;
    const auto timeShown = [](TmuxSession& pane) { return timeOn(pane.captureGrid()); };
    const pid_t clock = session.waitForProcess("blockclock");
    ASSERT_TRUE(session.waitFor([&] { return timeShown(session) == "03:00:30"; }, 40s))
        << session.lastCapture();
    EXPECT_TRUE(processHasFileOpen(clock, run.audio->path())) << "not ringing at 03:00:30";
    ASSERT_TRUE(session.waitFor([&] { return !processHasFileOpen(clock, run.audio->path()); }, 40s))
        << "still ringing";
    const std::string closedAt = timeShown(session);
    // After the chime's 0.9 s, the last round ends at 03:00:59; the device closes two quiet
    // seconds later.
    EXPECT_GE(closedAt, "03:01:00");
    EXPECT_LE(closedAt, "03:01:04");
    const HeardSound heard = splitIntoPieces(readDiskAudio(run.audio->path()));
    const std::vector<HeardPiece> tones = tonesOf(heard);
    ASSERT_EQ(tones.size(), 3U + 15U * 12U) << describeSound(tones);
    EXPECT_EQ(soundDifferences({{784, 175}, {784, 175}, {622, 437.5}, {784, 175}},
                               std::vector<HeardPiece>(tones.begin(), tones.begin() + 4)),
              "");
    // Each round whole. (How far apart they lie in the file says little: the disk driver takes
    // its samples a few percent faster than the clock runs, and the repetitions are queued on the
    // clock.)
    std::vector<ExpectedPiece> notes;
    for (const ExpectedPiece& piece : alarmTune()) {
      if (piece.frequency != 0) {
        notes.push_back(piece);
      }
    }
    for (std::size_t round = 0; round < 15; ++round) {
      const auto first = tones.begin() + 3 + static_cast<std::ptrdiff_t>(round * 12);
      EXPECT_EQ(soundDifferences(notes, std::vector<HeardPiece>(first, first + 12)), "")
          << "round " << round + 1;
    }
    EXPECT_TRUE(processRunning(clock));
  }
}

}  // namespace
