#pragma once

// The command lines that start the clock under test: in a pane, on a fake wall time, with its
// sound written to a file.

#include <string>
#include <string_view>

// Where libfaketime's preload library is, or empty when it is not installed.
std::string fakeTimeLibrary();

// ASAN_OPTIONS for the clock under test in a sanitizer build, after any the test run was given:
// no leak check at exit, and a preloaded library (the fake time) is meant, not a mistake in the
// link order.
std::string sanitizerOptions();

// The shell command that runs the clock under test in a pane: a UTF-8 locale, a terminal of 16
// colours and more, the UTC time zone, then `variables` (such as fakeTimeVariables) and
// `arguments`.
std::string clockInPane(const std::string& variables = "", const std::string& arguments = "--mute");

// Variables that give the clock under test the wall time libfaketime reads from `faketime`:
// "2026-12-22 10:07:09" stands still at that moment, "@2026-12-22 10:07:09" starts there and runs
// on. The steady clock, which paces the clock's waits, stays real.
std::string fakeTimeVariables(const std::string& faketime);

// Variables that give the clock under test the wall time written in the file at `path`, in
// libfaketime's format as for fakeTimeVariables, read again at every look: a test steps the time
// by writing the file.
std::string fakeTimeFileVariables(const std::string& path);

// Writes `faketime` into the file at `path` for fakeTimeFileVariables; false when it cannot.
bool setFakeTime(const std::string& path, const std::string& faketime);

// Variables that send the clock's sound through SDL's disk driver into the file at `path`.
std::string diskAudioVariables(const std::string& path);

// Printed by the pane's shell before the clock starts; it must be back when the clock has gone.
inline constexpr std::string_view lineBeforeClock = "shell line before the clock";

// A pane's whole script around a clock command: lineBeforeClock, the clock, "EXIT=" and the
// clock's exit status, and time to read them.
std::string paneAroundClock(const std::string& clock);

// Why the clock cannot be driven in tmux here, or empty when it can; with `onFakeTime`, also
// when libfaketime is missing.
std::string whyNoPane(bool onFakeTime);
