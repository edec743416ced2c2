#pragma once

// A command run as a job-control shell runs a job, on a pseudo-terminal that the test holds.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// What arrives on the terminal `descriptor` until it has been quiet for `quiet`: the bytes of one
// update and nothing of the next, so long as updates come further apart than that. Waits at most
// `timeout` for the first byte.
std::string readBurst(int descriptor, std::chrono::milliseconds quiet,
                      std::chrono::milliseconds timeout);

// A change in the job's state, as its parent saw it through waitpid.
struct JobChange {
  enum Kind { started, stopped, continued, exited, killed };
  Kind kind = started;
  // started: the job's process id; stopped and killed: the signal; exited: the status.
  int value = 0;
};

// The command (a shell command line) as a job of its own: in a process group of its own that the
// terminal belongs to, with its parent, the session's leader, in another group of the same
// session. So stop signals stop it as they would under a shell with job control, and the
// parent sees every stop, continue and end. The parent does nothing else, to the terminal least
// of all: what the terminal's settings and screen are is the job's doing. The job, its parent and
// the terminal go with the object.
class JobOnPty {
 public:
  JobOnPty(int columns, int rows, const std::string& command);
  ~JobOnPty();
  JobOnPty(const JobOnPty&) = delete;
  JobOnPty& operator=(const JobOnPty&) = delete;

  bool started() const { return job_ > 0 && terminal_ >= 0; }
  pid_t pid() const { return job_; }

  // The terminal's settings as the job's side of it has them; nothing when they cannot be read.
  std::optional<termios> settings() const;

  // Typed at the terminal.
  bool type(std::string_view bytes);

  // What the job wrote until the terminal has been quiet for `quiet`, waiting at most `timeout`
  // for the first byte.
  std::string readBurst(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
    return ::readBurst(terminal_, quiet, timeout);
  }
  // What the job wrote until `text` came (or `timeout` passed), and then until it was quiet for
  // a moment: the whole of one update.
  std::string readThrough(std::string_view text, std::chrono::milliseconds timeout);

  // The next change the parent saw, if one comes within `timeout`.
  std::optional<JobChange> nextChange(std::chrono::milliseconds timeout);

 private:
  pid_t leader_ = -1;
  pid_t job_ = -1;
  bool ended_ = false;
  int terminal_ = -1;
  int changes_ = -1;  // what the leader tells, one JobChange at a time
};
