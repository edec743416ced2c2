#pragma once

// A private tmux server whose pane runs the clock under test and is read back cell by cell with
// its colours.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/face.h"
#include "tests/support/pane_capture.h"
#include "tests/support/programs.h"

// A private tmux server (its own socket, no configuration file) with one session whose single
// pane runs a shell command. The server, and whatever still runs in it, ends with the object.
// The status line is off, so the pane is the whole window. When the command ends, the pane, its
// session and the server end with it: a command that leaves something to read ends by sleeping.
// The server ends by itself after `lifetime`, so that a crashed test leaves nothing running.
class TmuxSession {
 public:
  TmuxSession(int columns, int rows, const std::string& shellCommand,
              std::chrono::seconds lifetime = std::chrono::seconds(60));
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
  Face captureGrid();
  // What the last capture showed, for messages of failed checks.
  const std::string& lastCapture() const { return lastCapture_; }

  // A tmux format expanded for the pane, e.g. "#{cursor_flag}".
  std::string paneFormat(const std::string& format);
  pid_t panePid();
  // The first process under the pane's shell whose command name is `name`, or -1.
  pid_t findProcess(const std::string& name);
  // The same, waiting until it has started; -1 when it does not in time.
  pid_t waitForProcess(const std::string& name);

  // Any tmux command for this server, e.g. {"kill-pane"}; its standard output goes to `out`.
  bool tmux(const std::vector<std::string>& arguments, std::string* out = nullptr);

  // Checks `condition` every 20 ms until it holds or `timeout` has passed.
  bool waitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = defaultWait);
  // Waits until the plain pane shows `text` somewhere.
  bool waitForText(const std::string& text, std::chrono::milliseconds timeout = defaultWait);
  // Waits until the clock's grid reads `expected`, a face text as Face::text gives it. When it
  // does not in time, `differences` says how the last capture differed.
  bool waitForFace(const std::string& expected, std::string& differences,
                   std::chrono::milliseconds timeout = defaultWait);

 private:
  std::string socket_;
  std::string socketPath_;
  bool started_ = false;
  std::string startError_;
  std::string lastCapture_;
};

// Several sessions side by side, each pane read in turn: when each second (from midnight) first
// showed on each one's Time line. It stops once every pane has shown `lastSecond`, or when
// `timeout` has passed since `started`.
std::vector<std::map<int, std::chrono::steady_clock::time_point>> firstShownSeconds(
    const std::vector<std::unique_ptr<TmuxSession>>& sessions, int lastSecond,
    std::chrono::steady_clock::time_point started, std::chrono::milliseconds timeout);
