#include "tmux_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

constexpr int gridRows = 30;
constexpr int gridColumns = 80;

// The terminal's colours 0..7 (black, red, green, yellow, blue, magenta, cyan, white) as the
// clock's numbers: the PC orders them black, blue, green, cyan, red, magenta, brown, light grey.
constexpr std::array<int, 8> clockColourOf = {0, 4, 2, 6, 1, 5, 3, 7};

// The attributes of the characters that follow, as far as a colour check needs them.
struct Pen {
  int foreground = -1;  // the terminal's colour number 0..255; -1 default or a direct colour
  bool bold = false;
};

int clockColour(const Pen& pen) {
  if (pen.foreground < 0 || pen.foreground > 15) {
    return -1;
  }
  const int base = clockColourOf[static_cast<std::size_t>(pen.foreground % 8)];
  return pen.foreground >= 8 || pen.bold ? base + 8 : base;
}

// "38;5;12" and "38:5:12" both become {{38, 5, 12}}; "1;31" becomes {{1}, {31}}. An empty
// parameter means 0, as in "\e[m".
std::vector<std::vector<int>> sgrGroups(std::string_view parameters) {
  std::vector<std::vector<int>> groups(1, std::vector<int>(1, 0));
  for (const char character : parameters) {
    if (character == ';') {
      groups.emplace_back(1, 0);
    } else if (character == ':') {
      groups.back().push_back(0);
    } else if (character >= '0' && character <= '9') {
      int& value = groups.back().back();
      value = value * 10 + (character - '0');
    }
  }
  return groups;
}

void applySgr(std::string_view parameters, Pen& pen) {
  const std::vector<std::vector<int>> groups = sgrGroups(parameters);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const int code = groups[i][0];
    if (code == 0) {
      pen = Pen{};
    } else if (code == 1) {
      pen.bold = true;
    } else if (code == 22) {
      pen.bold = false;
    } else if (code >= 30 && code <= 37) {
      pen.foreground = code - 30;
    } else if (code == 39) {
      pen.foreground = -1;
    } else if (code >= 90 && code <= 97) {
      pen.foreground = code - 90 + 8;
    } else if (code == 38 || code == 48) {
      // An extended colour: 5 and an index, or 2 and red, green, blue.
      std::vector<int> rest(groups[i].begin() + 1, groups[i].end());
      if (rest.empty() && i + 1 < groups.size()) {
        const std::size_t taken = groups[i + 1][0] == 5 ? 2 : groups[i + 1][0] == 2 ? 4 : 1;
        for (std::size_t k = 1; k <= taken && i + 1 < groups.size(); ++k) {
          rest.push_back(groups[++i][0]);
        }
      }
      if (code == 38) {
        pen.foreground = rest.size() >= 2 && rest[0] == 5 ? rest[1] : -1;
      }
    }
  }
}

// Skips the escape sequence at `at`, taking in a colour change; returns where the text goes on.
std::size_t takeEscape(std::string_view text, std::size_t at, Pen& pen) {
  if (at + 1 >= text.size()) {
    return text.size();
  }
  if (text[at + 1] == '[') {
    std::size_t end = at + 2;
    while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7e)) {
      ++end;
    }
    if (end < text.size() && text[end] == 'm') {
      applySgr(text.substr(at + 2, end - at - 2), pen);
    }
    return end + 1;
  }
  if (text[at + 1] == ']') {
    for (std::size_t end = at + 2; end < text.size(); ++end) {
      if (text[end] == '\a') {
        return end + 1;
      }
      if (text[end] == '\x1b' && end + 1 < text.size() && text[end + 1] == '\\') {
        return end + 2;
      }
    }
    return text.size();
  }
  return at + 2;
}

std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xf0) {
    return 4;
  }
  if (lead >= 0xe0) {
    return 3;
  }
  if (lead >= 0xc0) {
    return 2;
  }
  return 1;
}

std::string nthLine(const std::string& text, int index) {
  std::istringstream lines(text);
  std::string line;
  for (int i = 0; i <= index; ++i) {
    if (!std::getline(lines, line)) {
      return {};
    }
  }
  return line;
}

std::string withoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  return text;
}

// The command name and parent of every process, from /proc.
std::multimap<pid_t, std::pair<pid_t, std::string>> processesByParent() {
  std::multimap<pid_t, std::pair<pid_t, std::string>> children;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) {
    return children;
  }
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') {
      continue;
    }
    std::ifstream statFile(std::string("/proc/") + entry->d_name + "/stat");
    std::string stat;
    std::getline(statFile, stat);
    // The name stands in parentheses and may hold blanks or parentheses itself.
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
      continue;
    }
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    long parent = 0;
    rest >> state >> parent;
    children.emplace(
        static_cast<pid_t>(parent),
        std::make_pair(static_cast<pid_t>(pid), stat.substr(open + 1, close - open - 1)));
  }
  closedir(proc);
  return children;
}

// Every process below `root` with its command name, parents before their children.
std::vector<std::pair<pid_t, std::string>> descendantsOf(pid_t root) {
  std::vector<std::pair<pid_t, std::string>> found;
  if (root <= 0) {
    return found;
  }
  const auto children = processesByParent();
  std::vector<pid_t> parents = {root};
  for (std::size_t next = 0; next < parents.size(); ++next) {
    const auto [first, last] = children.equal_range(parents[next]);
    for (auto child = first; child != last; ++child) {
      found.push_back(child->second);
      parents.push_back(child->second.first);
    }
  }
  return found;
}
}  // namespace

ProgramRun runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  ProgramRun run;
  if (argv.empty()) {
    return run;
  }
  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) {
    return run;
  }
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return run;
  }
  std::vector<char*> arguments;
  for (const std::string& argument : argv) {
    arguments.push_back(const_cast<char*>(argument.c_str()));
  }
  arguments.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  if (child < 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    return run;
  }

  const Clock::time_point deadline = Clock::now() + timeout;
  std::array<pollfd, 2> watched = {{{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}}};
  std::array<std::string*, 2> into = {&run.out, &run.err};
  int open = 2;
  while (open > 0 && Clock::now() < deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (poll(watched.data(), watched.size(), static_cast<int>(left.count()) + 1) < 0 &&
        errno != EINTR) {
      break;
    }
    for (std::size_t i = 0; i < watched.size(); ++i) {
      if (watched[i].fd < 0 || watched[i].revents == 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t count = read(watched[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        close(watched[i].fd);
        watched[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& pipeEnd : watched) {
    if (pipeEnd.fd >= 0) {
      close(pipeEnd.fd);
    }
  }

  int status = 0;
  for (;;) {
    if (waitpid(child, &status, WNOHANG) == child) {
      break;
    }
    if (Clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string shellQuote(std::string_view word) {
  std::string quoted = "'";
  for (const char character : word) {
    if (character == '\'') {
      quoted += "'\\''";
    } else {
      quoted += character;
    }
  }
  return quoted + "'";
}

bool programInstalled(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    if (!directory.empty() && access((directory + "/" + name).c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}

std::string fakeTimeLibrary() {
  for (const char* pattern :
       {"/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1",
        "/usr/local/lib/faketime/libfaketime.so.1"}) {
    glob_t found{};
    if (glob(pattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
      std::string library = found.gl_pathv[0];
      globfree(&found);
      return library;
    }
    globfree(&found);
  }
  return {};
}

bool processRunning(pid_t pid) {
  std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(statFile, stat)) {
    return false;
  }
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) {
    return false;
  }
  const char state = stat[close + 2];
  return state != 'Z' && state != 'X';
}

bool processHasFileOpen(pid_t pid, const std::string& path) {
  const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
  DIR* directory = opendir(descriptors.c_str());
  if (directory == nullptr) {
    return false;
  }
  bool open = false;
  while (const dirent* entry = readdir(directory)) {
    char target[4096];
    const std::string link = descriptors + "/" + entry->d_name;
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length > 0 && std::string_view(target, static_cast<std::size_t>(length)) == path) {
      open = true;
      break;
    }
  }
  closedir(directory);
  return open;
}

std::string clockInPane(const std::string& variables, const std::string& arguments) {
  // In a sanitizer build, the leak check at exit is off: it stops the process's threads under a
  // tracer, which can hang for good when a terminal's hangup reaches both at once. And a
  // preloaded library (the fake time) is meant, not a mistake in the link order.
  return "env LC_ALL=C.UTF-8 LANG=C.UTF-8 TERM=tmux-256color TZ=UTC "
         "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0 " +
         variables + " " + shellQuote(BLOCKCLOCK_BINARY) + " " + arguments;
}

std::string fakeTimeVariables(const std::string& faketime) {
  return "LD_PRELOAD=" + shellQuote(fakeTimeLibrary()) + " FAKETIME=" + shellQuote(faketime) +
         " FAKETIME_DONT_FAKE_MONOTONIC=1";
}

std::string paneAroundClock(const std::string& clock) {
  return "echo " + shellQuote(lineBeforeClock) + "; " + clock + "; echo EXIT=$?; exec sleep 60";
}

std::string PaneScreen::line(int row) const {
  std::string characters;
  if (row < 0 || row >= rows) {
    return characters;
  }
  for (const ScreenCell& cell : cells[static_cast<std::size_t>(row)]) {
    characters += cell.text;
  }
  return characters;
}

std::string PaneScreen::text() const {
  std::string all;
  for (int row = 0; row < rows; ++row) {
    all += line(row) + '\n';
  }
  return all;
}

PaneScreen parsePaneCapture(std::string_view captured, int columns, int rows) {
  PaneScreen screen;
  screen.rows = rows;
  screen.columns = columns;
  screen.cells.assign(static_cast<std::size_t>(rows),
                      std::vector<ScreenCell>(static_cast<std::size_t>(columns)));
  Pen pen;
  int row = 0;
  int column = 0;
  std::size_t at = 0;
  while (at < captured.size()) {
    const auto byte = static_cast<unsigned char>(captured[at]);
    if (byte == '\n') {
      ++row;
      column = 0;
      ++at;
      continue;
    }
    if (byte == 0x1b) {
      at = takeEscape(captured, at, pen);
      continue;
    }
    if (byte < 0x20 || byte == 0x7f || (byte >= 0x80 && byte < 0xc0)) {
      ++at;  // a control character, or a stray continuation byte: no cell
      continue;
    }
    const std::size_t length = std::min(utf8Length(byte), captured.size() - at);
    if (row < rows && column < columns) {
      screen.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
          ScreenCell{std::string(captured.substr(at, length)), clockColour(pen)};
    }
    ++column;
    at += length;
  }
  return screen;
}

std::string GridCapture::rowCharacters(int row) const { return nthLine(characters, row - 1); }

std::string GridCapture::rowColours(int row) const { return nthLine(colours, row - 1); }

std::string GridCapture::faceText() const {
  std::string text;
  for (int row = 1; row <= gridRows; ++row) {
    std::string line = rowCharacters(row);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + '\n';
  }
  return text + "--- colours ---\n" + colours;
}

std::string faceTextDifferences(const std::string& expected, const std::string& actual) {
  std::istringstream wanted(expected);
  std::istringstream shown(actual);
  std::string differences;
  for (int line = 0;; ++line) {
    std::string want;
    std::string got;
    const bool moreWanted = static_cast<bool>(std::getline(wanted, want));
    const bool moreShown = static_cast<bool>(std::getline(shown, got));
    if (!moreWanted && !moreShown) {
      break;
    }
    if (moreWanted == moreShown && want == got) {
      continue;
    }
    // Line 30 is the separator; the colours follow it.
    const std::string where = line < gridRows    ? "characters row " + std::to_string(line + 1)
                              : line == gridRows ? std::string("separator")
                                                 : "colours row " + std::to_string(line - gridRows);
    differences += where + "\n  expected: " + (moreWanted ? "|" + want + "|" : "(no line)") +
                   "\n  actual:   " + (moreShown ? "|" + got + "|" : "(no line)") + "\n";
  }
  return differences;
}

GridCapture clockGrid(const PaneScreen& screen) {
  const int top = std::max(0, (screen.rows - gridRows) / 2);
  const int left = std::max(0, (screen.columns - gridColumns) / 2);
  GridCapture grid;
  const ScreenCell blank;
  for (int row = 0; row < gridRows; ++row) {
    for (int column = 0; column < gridColumns; ++column) {
      const int paneRow = top + row;
      const int paneColumn = left + column;
      const ScreenCell& cell =
          paneRow < screen.rows && paneColumn < screen.columns
              ? screen
                    .cells[static_cast<std::size_t>(paneRow)][static_cast<std::size_t>(paneColumn)]
              : blank;
      grid.characters += cell.text;
      if (cell.text == " ") {
        grid.colours += '.';
      } else {
        grid.colours += cell.colour < 0 ? '?' : "0123456789abcdef"[cell.colour];
      }
    }
    grid.characters += '\n';
    grid.colours += '\n';
  }
  return grid;
}

TmuxSession::TmuxSession(int columns, int rows, const std::string& shellCommand) {
  static std::atomic<int> sessionsStarted{0};
  socket_ = "blockclock-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessionsStarted);
  // The options come before the session so that its pane already has them: no status line to
  // take a row, and /bin/sh whatever the user's shell.
  // The background job ends the server after a minute even when a crashed test never does; when
  // the server ends first, it takes its sleep with it.
  const std::string watchdog = "sleep 60 & trap 'kill $!; exit 0' TERM HUP; wait; tmux kill-server";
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
  // The size and the cells in one call, so that they belong together.
  std::string out;
  if (!tmux({"display-message", "-p", "-t", "clock", "#{pane_width} #{pane_height}", ";",
             "capture-pane", "-p", "-e", "-t", "clock"},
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

GridCapture TmuxSession::captureGrid() { return clockGrid(captureScreen()); }

GridCapture captureGrid(TmuxSession& session) { return session.captureGrid(); }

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

bool waitForFaceText(TmuxSession& session, const std::string& expected, std::string& differences,
                     std::chrono::milliseconds timeout) {
  return session.waitFor(
      [&] {
        differences = faceTextDifferences(expected, session.captureGrid().faceText());
        return differences.empty();
      },
      timeout);
}

std::string whyNoFakeTimeSession() {
  if (!programInstalled("tmux")) {
    return "tmux is not installed (tools/bootstrap installs it)";
  }
  if (fakeTimeLibrary().empty()) {
    return "libfaketime is not installed (tools/bootstrap installs it)";
  }
  return {};
}
