#include "tests/support/tmux_session.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/support/processes.h"

namespace {
using Clock = std::chrono::steady_clock;

std::string withoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

TmuxSession::TmuxSession(int columns, int rows, const std::string& shellCommand,
                         std::chrono::seconds lifetime) {
  static std::atomic<int> sessionsStarted{0};
  socket_ = "blockclock-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessionsStarted);
  // The options come before the session so that its pane already has them: no status line to
  // take a row, and /bin/sh whatever the user's shell.
  // The background job ends the server after its lifetime even when a crashed test never does;
  // when the server ends first, it takes its sleep with it.
  const std::string watchdog = "sleep " + std::to_string(lifetime.count()) +
                               " & trap 'kill $!; exit 0' TERM HUP; wait; tmux kill-server";
  const std::vector<std::string> options[] = {
      {"status", "off"}, {"escape-time", "0"}, {"default-shell", "/bin/sh"}};
  std::vector<std::string> commands;
  for (const std::vector<std::string>& option : options) {
    commands.insert(commands.end(), {"set-option", "-g", option[0], option[1], ";"});
  }
  commands.insert(commands.end(),
                  {"new-session", "-d", "-s", "clock", "-x", std::to_string(columns), "-y",
                   std::to_string(rows), shellCommand, ";", "run-shell", "-b", watchdog});
  std::string out;
  started_ = tmux(commands, &out);
  if (!started_) {
    startError_ = "tmux did not start: " + out;
    return;
  }
  // The server leaves its socket behind when it ends.
  socketPath_ = paneFormat("#{socket_path}");
}

TmuxSession::~TmuxSession() {
  // The server's end hangs up the pane's terminal, which ends what runs there. Whatever has not
  // ended a second later is killed, so that no test leaves a clock running.
  std::vector<pid_t> left = {panePid()};
  for (const auto& process : descendantsOf(left[0])) {
    left.push_back(process.first);
  }
  tmux({"kill-server"});
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
  for (const pid_t pid : left) {
    while (pid > 0 && processRunning(pid) && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (pid > 0 && processRunning(pid)) {
      kill(pid, SIGKILL);
    }
  }
  if (!socketPath_.empty()) {
    unlink(socketPath_.c_str());
  }
}

bool TmuxSession::tmux(const std::vector<std::string>& arguments, std::string* out) {
  // A test run inside tmux must not talk to the user's server; a UTF-8 locale makes the server
  // keep the clock's characters as they are.
  std::vector<std::string> command = {"env", "-u",    "TMUX", "LC_ALL=C.UTF-8", "tmux",
                                      "-L",  socket_, "-f",   "/dev/null"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const ProgramRun run = runProgram(command);
  if (out != nullptr) {
    *out = run.status == 0 ? run.out : run.err;
  }
  return run.status == 0;
}

bool TmuxSession::sendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments = {"send-keys", "-t", "clock"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  return tmux(arguments);
}

bool TmuxSession::sendLiteral(const std::string& text) {
  return tmux({"send-keys", "-t", "clock", "-l", text});
}

bool TmuxSession::sendBytes(const std::vector<unsigned char>& bytes) {
  std::vector<std::string> arguments = {"send-keys", "-t", "clock", "-H"};
  for (const unsigned char byte : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    arguments.emplace_back(hex);
  }
  return tmux(arguments);
}

bool TmuxSession::resize(int columns, int rows) {
  return tmux(
      {"resize-window", "-t", "clock", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxSession::capturePlain() {
  std::string out;
  tmux({"capture-pane", "-p", "-t", "clock"}, &out);
  lastCapture_ = out;
  return out;
}

PaneScreen TmuxSession::captureScreen() {
  // The size and the cells in one call, so that they belong together. -N keeps the blanks at the
  // end of a row, which may be blocks drawn as their colour behind a space.
  std::string out;
  if (!tmux({"display-message", "-p", "-t", "clock", "#{pane_width} #{pane_height}", ";",
             "capture-pane", "-p", "-e", "-N", "-t", "clock"},
            &out)) {
    lastCapture_ = out;
    return {};
  }
  const std::size_t sizeEnd = out.find('\n');
  int columns = 0;
  int rows = 0;
  std::istringstream(out.substr(0, sizeEnd)) >> columns >> rows;
  const PaneScreen screen = parsePaneCapture(
      sizeEnd == std::string::npos ? std::string_view() : std::string_view(out).substr(sizeEnd + 1),
      columns, rows);
  lastCapture_ = screen.text();
  return screen;
}

Face TmuxSession::captureGrid() { return clockGrid(captureScreen()); }

std::string TmuxSession::paneFormat(const std::string& format) {
  std::string out;
  if (!tmux({"display-message", "-p", "-t", "clock", format}, &out)) {
    return {};
  }
  return withoutLineEnd(out);
}

pid_t TmuxSession::panePid() {
  const std::string text = paneFormat("#{pane_pid}");
  char* end = nullptr;
  const long pid = std::strtol(text.c_str(), &end, 10);
  return text.empty() || *end != '\0' || pid <= 0 ? -1 : static_cast<pid_t>(pid);
}

pid_t TmuxSession::findProcess(const std::string& name) {
  for (const auto& [pid, command] : descendantsOf(panePid())) {
    if (command == name) {
      return pid;
    }
  }
  return -1;
}

bool TmuxSession::waitFor(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) {
      return true;
    }
    if (Clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxSession::waitForText(const std::string& text, std::chrono::milliseconds timeout) {
  return waitFor([&] { return capturePlain().find(text) != std::string::npos; }, timeout);
}

pid_t TmuxSession::waitForProcess(const std::string& name) {
  pid_t found = -1;
  waitFor([&] {
    found = findProcess(name);
    return found > 0;
  });
  return found;
}

bool TmuxSession::waitForFace(const std::string& expected, std::string& differences,
                              std::chrono::milliseconds timeout) {
  return waitFor(
      [&] {
        differences = faceDifferences(expected, captureGrid().text());
        return differences.empty();
      },
      timeout);
}

std::vector<std::map<int, Clock::time_point>> firstShownSeconds(
    const std::vector<std::unique_ptr<TmuxSession>>& sessions, int lastSecond,
    Clock::time_point started, std::chrono::milliseconds timeout) {
  std::vector<std::map<int, Clock::time_point>> firstShown(sessions.size());
  while (Clock::now() - started < timeout) {
    bool allThere = true;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
      if (const std::optional<int> shown = timeLineSeconds(sessions[i]->captureGrid())) {
        firstShown[i].emplace(*shown, Clock::now());
      }
      allThere = allThere && firstShown[i].count(lastSecond) > 0;
    }
    if (allThere) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return firstShown;
}
