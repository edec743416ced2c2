#include "tests/support/pty_job.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

void tell(int changes, JobChange::Kind kind, int value) {
  const JobChange change{kind, value};
  [[maybe_unused]] const ssize_t written = write(changes, &change, sizeof change);
}

// The session's leader, in the child that forkpty made: starts the job in a group of its own,
// hands it the terminal as a shell does for a job in the foreground, then only waits for it.
// Only what is safe after a fork.
[[noreturn]] void leadTheSession(const char* script, int changes) {
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) {
    _exit(126);
  }
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    // Until it has the terminal it would be stopped for touching it.
    close(go[1]);
    char ready = 0;
    [[maybe_unused]] const ssize_t got = read(go[0], &ready, 1);
    execl("/bin/sh", "sh", "-c", script, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (job < 0) {
    _exit(126);
  }
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  close(go[0]);
  close(go[1]);
  tell(changes, JobChange::started, job);
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED | WCONTINUED) < 0) {
      if (errno == EINTR) {
        continue;
      }
      _exit(1);
    }
    if (WIFSTOPPED(status)) {
      tell(changes, JobChange::stopped, WSTOPSIG(status));
    } else if (WIFCONTINUED(status)) {
      tell(changes, JobChange::continued, 0);
    } else if (WIFEXITED(status)) {
      tell(changes, JobChange::exited, WEXITSTATUS(status));
      _exit(0);
    } else if (WIFSIGNALED(status)) {
      tell(changes, JobChange::killed, WTERMSIG(status));
      _exit(0);
    }
  }
}
}  // namespace

JobOnPty::JobOnPty(int columns, int rows, const std::string& command) {
  int changes[2];
  if (pipe2(changes, O_CLOEXEC) != 0) {
    return;
  }
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  const std::string script = "exec " + command;
  leader_ = forkpty(&terminal_, nullptr, nullptr, &size);
  if (leader_ == 0) {
    close(changes[0]);
    leadTheSession(script.c_str(), changes[1]);
  }
  close(changes[1]);
  changes_ = changes[0];
  if (leader_ < 0) {
    return;
  }
  const std::optional<JobChange> first = nextChange(std::chrono::seconds(5));
  if (first && first->kind == JobChange::started) {
    job_ = first->value;
  }
}

JobOnPty::~JobOnPty() {
  if (job_ > 0 && !ended_) {
    kill(job_, SIGKILL);
  }
  if (leader_ > 0) {
    // The leader ends once the job has; one that does not within a few seconds is killed.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (waitpid(leader_, nullptr, WNOHANG) == 0) {
      if (Clock::now() >= deadline) {
        kill(leader_, SIGKILL);
        waitpid(leader_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  for (const int descriptor : {terminal_, changes_}) {
    if (descriptor >= 0) {
      close(descriptor);
    }
  }
}

std::optional<termios> JobOnPty::settings() const {
  // On the terminal's own side, a pseudo-terminal gives the settings of the job's side.
  termios settings{};
  if (tcgetattr(terminal_, &settings) != 0) {
    return std::nullopt;
  }
  return settings;
}

bool JobOnPty::type(std::string_view bytes) {
  return write(terminal_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::string readBurst(int descriptor, std::chrono::milliseconds quiet,
                      std::chrono::milliseconds timeout) {
  std::string bytes;
  std::chrono::milliseconds wait = timeout;
  for (;;) {
    pollfd watched{descriptor, POLLIN, 0};
    if (poll(&watched, 1, static_cast<int>(wait.count())) <= 0) {
      return bytes;
    }
    char buffer[4096];
    const ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count <= 0) {
      return bytes;
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
    wait = quiet;
  }
}

std::string JobOnPty::readThrough(std::string_view text, std::chrono::milliseconds timeout) {
  std::string bytes;
  const Clock::time_point deadline = Clock::now() + timeout;
  while (bytes.find(text) == std::string::npos && Clock::now() < deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    bytes += readBurst(std::chrono::milliseconds(50), left);
  }
  return bytes + readBurst(std::chrono::milliseconds(200), std::chrono::milliseconds(200));
}

std::optional<JobChange> JobOnPty::nextChange(std::chrono::milliseconds timeout) {
  pollfd watched{changes_, POLLIN, 0};
  JobChange change;
  if (poll(&watched, 1, static_cast<int>(timeout.count())) <= 0 ||
      read(changes_, &change, sizeof change) != static_cast<ssize_t>(sizeof change)) {
    return std::nullopt;
  }
  if (change.kind == JobChange::exited || change.kind == JobChange::killed) {
    ended_ = true;
  }
  return change;
}
