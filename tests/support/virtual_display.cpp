#include "tests/support/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "tests/support/programs.h"

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

VirtualDisplay::VirtualDisplay() {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // Xvfb picks a free display number itself and writes it to fd 3.
    dup2(ready[1], 3);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  std::string number;
  pollfd watched{ready[0], POLLIN, 0};
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
    if (poll(&watched, 1, 100) > 0) {
      char buffer[16];
      const ssize_t count = read(ready[0], buffer, sizeof buffer);
      if (count <= 0) {
        break;
      }
      number.append(buffer, static_cast<std::size_t>(count));
    }
  }
  close(ready[0]);
  if (number.find('\n') != std::string::npos) {
    name_ = ":" + number.substr(0, number.find('\n'));
  }
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

// Reads a binary PPM (P6, 8 bits a channel), as ImageMagick's import writes it.
std::optional<Screenshot> parsePpm(const std::string& data) {
  std::istringstream in(data);
  std::string magic;
  int maxValue = 0;
  Screenshot shot;
  in >> magic >> shot.width >> shot.height >> maxValue;
  if (magic != "P6" || maxValue != 255 || shot.width <= 0 || shot.height <= 0) {
    return std::nullopt;
  }
  in.get();  // the one blank before the pixels
  const auto start = static_cast<std::size_t>(in.tellg());
  const std::size_t count =
      static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height);
  if (data.size() < start + 3 * count) {
    return std::nullopt;
  }
  shot.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto channel = [&](std::size_t at) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(data[start + 3 * i + at]));
    };
    shot.pixels[i] = channel(0) << 16 | channel(1) << 8 | channel(2);
  }
  return shot;
}

std::optional<Screenshot> takeScreenshot(const std::string& display) {
  const ProgramRun run =
      runProgram({"import", "-display", display, "-window", "root", "-depth", "8", "ppm:-"});
  if (run.status != 0) {
    return std::nullopt;
  }
  return parsePpm(run.out);
}

bool sendKey(const std::string& display, const std::string& key) {
  const ProgramRun found =
      runProgram({"env", "DISPLAY=" + display, "xdotool", "search", "--name", "^blockclock$"});
  const std::string window = found.out.substr(0, found.out.find('\n'));
  if (found.status != 0 || window.empty()) {
    return false;
  }
  return runProgram({"env", "DISPLAY=" + display, "xdotool", "key", "--window", window, key})
             .status == 0;
}
