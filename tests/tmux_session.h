#pragma once

// Helpers for driving the real blockclock binary: running it without a terminal, and running it
// in a private tmux server whose pane is read back cell by cell with its colours.

#include <sys/types.h>

#include <chrono>
#include <functional>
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

// A word quoted for /bin/sh, whatever characters it holds.
std::string shellQuote(std::string_view word);

// Whether a program of that name is on PATH.
bool programInstalled(const std::string& name);

// Where libfaketime's preload library is, or empty when it is not installed.
std::string fakeTimeLibrary();

// Whether a process still runs (a zombie that nobody reaped yet counts as gone).
bool processRunning(pid_t pid);

// Whether a process holds the file at `path` open, seen through its descriptors in /proc.
bool processHasFileOpen(pid_t pid, const std::string& path);

// The shell command that runs the clock under test in a pane: a UTF-8 locale, a terminal of 16
// colours and more, the UTC time zone, then `variables` (such as fakeTimeVariables) and
// `arguments`.
std::string clockInPane(const std::string& variables = "", const std::string& arguments = "--mute");

// Variables that give the clock under test the wall time libfaketime reads from `faketime`:
// "2026-12-22 10:07:09" stands still at that moment, "@2026-12-22 10:07:09" starts there and runs
// on. The steady clock, which paces the clock's waits, stays real.
std::string fakeTimeVariables(const std::string& faketime);

// Printed by the pane's shell before the clock starts; it must be back when the clock has gone.
inline constexpr std::string_view lineBeforeClock = "shell line before the clock";

// A pane's whole script around a clock command: lineBeforeClock, the clock, "EXIT=" and the
// clock's exit status, and time to read them.
std::string paneAroundClock(const std::string& clock);

// One cell of the pane as the terminal shows it.
struct ScreenCell {
  std::string text = " ";  // one character, UTF-8
  // The foreground as a colour number of the clock's palette (0..15), or -1 for the terminal's
  // default colour or one outside that palette.
  int colour = -1;
};

// The pane's cells, row by row from the top, each row `columns` wide.
struct PaneScreen {
  int rows = 0;
  int columns = 0;
  std::vector<std::vector<ScreenCell>> cells;

  // The characters of one row (0 is the top row), trailing blanks kept.
  std::string line(int row) const;
  // Every row, each ending in a line end: the pane as a person sees it.
  std::string text() const;
};

// Reads the output of `capture-pane -p -e` into cells. Colours are mapped back from the
// terminal's numbering to the clock's (the terminal's red is the clock's 4, its blue the clock's
// 1), and a bright colour written as bold plus a dark colour counts as the bright one.
PaneScreen parsePaneCapture(std::string_view captured, int columns, int rows);

// The clock's 80x30 grid in the format of the face fixtures: 30 lines of 80 characters, and 30
// lines of one hex colour digit per cell, '.' for a blank cell and '?' for a colour the clock's
// palette does not have.
struct GridCapture {
  std::string characters;
  std::string colours;

  // One row, 1 to 30, without its line end.
  std::string rowCharacters(int row) const;
  std::string rowColours(int row) const;
  // The grid as a face fixture in tests/data/faces holds it: the 30 lines of characters with
  // their trailing blanks dropped, a line "--- colours ---", then the 30 lines of colours.
  std::string faceText() const;
};

// The rows where two face texts (as GridCapture::faceText gives them) differ, each shown as it
// reads, for the message of a failed check; empty when they are equal.
std::string faceTextDifferences(const std::string& expected, const std::string& actual);

// Cuts the grid out of a pane where the clock centres it: from row (rows - 30) / 2 and column
// (columns - 80) / 2. Cells beyond a smaller pane count as blank.
GridCapture clockGrid(const PaneScreen& screen);

// A private tmux server (its own socket, no configuration file) with one session whose single
// pane runs a shell command. The server, and whatever still runs in it, ends with the object.
// The status line is off, so the pane is the whole window. When the command ends, the pane, its
// session and the server end with it: a command that leaves something to read ends by sleeping.
class TmuxSession {
 public:
  TmuxSession(int columns, int rows, const std::string& shellCommand);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // False when the server could not be started; startError() says why.
  bool started() const { return started_; }
  const std::string& startError() const { return startError_; }

  // Keys by tmux's names ("Escape", "C-c", "y").
  bool sendKeys(const std::vector<std::string>& keys);
  // Text typed character by character, no key names.
  bool sendLiteral(const std::string& text);
  // Raw bytes, as a terminal would send them.
  bool sendBytes(const std::vector<unsigned char>& bytes);

  bool resize(int columns, int rows);

  // The pane as plain text, one line per row (trailing blanks removed).
  std::string capturePlain();
  // The pane with its colours.
  PaneScreen captureScreen();
  // The clock's grid where the clock puts it in the pane's current size.
  GridCapture captureGrid();
  // What the last capture showed, for messages of failed checks.
  const std::string& lastCapture() const { return lastCapture_; }

  // A tmux format expanded for the pane, e.g. "#{cursor_flag}".
  std::string paneFormat(const std::string& format);
  pid_t panePid();
  // The first process under the pane's shell whose command name is `name`, or -1.
  pid_t findProcess(const std::string& name);

  // Any tmux command for this server, e.g. {"kill-pane"}; its standard output goes to `out`.
  bool tmux(const std::vector<std::string>& arguments, std::string* out = nullptr);

  // Checks `condition` every 20 ms until it holds or `timeout` has passed.
  bool waitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = defaultWait);
  // Waits until the plain pane shows `text` somewhere.
  bool waitForText(const std::string& text, std::chrono::milliseconds timeout = defaultWait);

 private:
  std::string socket_;
  std::string socketPath_;
  bool started_ = false;
  std::string startError_;
  std::string lastCapture_;
};

// The clock's grid as it is on screen now.
GridCapture captureGrid(TmuxSession& session);

// Waits until the clock's grid reads `expected`, a face text as GridCapture::faceText gives it.
// When it does not in time, `differences` says how the last capture differed.
bool waitForFaceText(TmuxSession& session, const std::string& expected, std::string& differences,
                     std::chrono::milliseconds timeout = defaultWait);

// Why the clock cannot be driven in tmux on a fake time here (tmux or libfaketime missing), or
// empty when it can.
std::string whyNoFakeTimeSession();
