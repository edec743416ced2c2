#include "tests/support/nested_weston.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/programs.h"
#include "tests/support/window_clock.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int pointerRoom = 16;
}  // namespace

NestedWeston::NestedWeston(int width, int height, int scale, int idleSeconds)
    : width_(width * scale), height_(height * scale) {
  // The X window of weston's output is its real pixels, in the top left corner of the X
  // server's screen; a little more screen beside it lets the pointer leave it and come back.
  host_ = std::make_unique<VirtualDisplay>(std::to_string(width * scale + pointerRoom) + "x" +
                                           std::to_string(height * scale + pointerRoom) + "x24");
  if (host().empty()) {
    return;
  }
  // The pointer stands beside weston's output, not over it: weston would draw its cursor where
  // the X server's pointer is (the middle of the screen), over whichever window it placed there.
  runProgram({"env", "DISPLAY=" + host(), "xdotool", "mousemove",
              std::to_string(width_ + pointerRoom / 2), std::to_string(height_ + pointerRoom / 2)});
  char folder[] = "/tmp/blockclock-weston-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    return;
  }
  folder_ = folder;
  socket_ = "blockclock-" + std::to_string(getpid()) + "-" + host().substr(1);
  // No panel (its launcher would take a stray click), no lock screen; the idle fade as asked.
  const std::string settings = folder_ + "/weston.ini";
  std::ofstream(settings) << "[core]\nidle-time=" << idleSeconds
                          << "\n[shell]\npanel-position=none\nlocking=false\n";
  pid_ = fork();
  if (pid_ == 0) {
    quietChildOnDisplay(host());
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    execProgram({"weston", "--config=" + settings, "--backend=x11-backend.so", "--use-pixman",
                 "--socket=" + socket_, "--width=" + std::to_string(width),
                 "--height=" + std::to_string(height), "--scale=" + std::to_string(scale)});
  }
  // Ready once its socket is there and its shell draws the desktop's background.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(15);
  while (!ready_ && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!std::filesystem::exists(folder_ + "/" + socket_)) {
      continue;
    }
    const std::optional<Screenshot> shot = takeScreenshot(host());
    ready_ = shot && shot->pixels[shot->pixels.size() / 2] != 0;
  }
}

NestedWeston::~NestedWeston() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

std::vector<std::pair<std::string, std::string>> NestedWeston::clientEnvironment() const {
  return {
      {"XDG_RUNTIME_DIR", folder_}, {"WAYLAND_DISPLAY", socket_}, {"SDL_VIDEODRIVER", "wayland"}};
}

std::string whyNoWaylandTests() {
  if (std::string why = whyNoWindowTests(); !why.empty()) {
    return why;
  }
  return programInstalled("weston") ? "" : "weston is not installed";
}

std::optional<std::pair<int, int>> findPicture(const Screenshot& shot, const Picture& picture) {
  std::size_t lit = 0;
  while (lit < picture.pixels.size() && picture.pixels[lit] == 0) {
    ++lit;
  }
  if (lit == picture.pixels.size()) {
    return std::nullopt;
  }
  const int litX = static_cast<int>(lit % static_cast<std::size_t>(picture.width));
  const int litY = static_cast<int>(lit / static_cast<std::size_t>(picture.width));
  for (int y = litY; y + picture.height - litY <= shot.height; ++y) {
    for (int x = litX; x + picture.width - litX <= shot.width; ++x) {
      if (shot.pixels[static_cast<std::size_t>(y * shot.width + x)] != picture.pixels[lit]) {
        continue;
      }
      const int left = x - litX;
      const int top = y - litY;
      bool same = true;
      for (int py = 0; py < picture.height && same; ++py) {
        for (int px = 0; px < picture.width && same; ++px) {
          same = shot.pixels[static_cast<std::size_t>((top + py) * shot.width + left + px)] ==
                 picture.at(px, py);
        }
      }
      if (same) {
        return std::pair{left, top};
      }
    }
  }
  return std::nullopt;
}

bool NestedWeston::click(int x, int y) const {
  const std::string at = "DISPLAY=" + host();
  const auto move = [&](int toX, int toY) {
    const bool moved =
        runProgram({"env", at, "xdotool", "mousemove", std::to_string(toX), std::to_string(toY)})
            .status == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return moved;
  };
  // Off the output, onto the X server's screen beside it, then in.
  return move(width_ + pointerRoom / 2, height_ + pointerRoom / 2) && move(x, y) &&
         runProgram({"env", at, "xdotool", "click", "1"}).status == 0;
}

bool NestedWeston::pressKey(const std::string& key) const {
  return runProgram({"env", "DISPLAY=" + host(), "xdotool", "key", key}).status == 0;
}
