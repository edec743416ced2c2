#pragma once

// Running a program without a terminal and reading what it printed.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// How long a test waits for something it expects to see; far more than any of it should take.
inline constexpr std::chrono::milliseconds defaultWait{5000};

// What a program printed and how it ended.
struct ProgramRun {
  // The exit status, 128 + the signal when a signal ended it, -1 when it could not be started or
  // was still running at the deadline (it is killed then).
  int status = -1;
  std::string out;
  std::string err;
};

// Runs argv[0] (looked up in PATH) with standard input from /dev/null and standard output and
// error into pipes, waiting at most `timeout` for it to end.
ProgramRun runProgram(const std::vector<std::string>& argv,
                      std::chrono::milliseconds timeout = defaultWait);

// In a child after fork: becomes argv[0] (looked up in PATH) with these arguments, or ends with
// status 127 when it cannot.
[[noreturn]] void execProgram(const std::vector<std::string>& argv);

// A word quoted for /bin/sh, whatever characters it holds.
std::string shellQuote(std::string_view word);

// Whether a program of that name is on PATH.
bool programInstalled(const std::string& name);

// The lines of a text, without their line ends.
std::vector<std::string> linesOf(const std::string& text);
