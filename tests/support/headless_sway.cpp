/*
 * Runs a private sway session in a temporary folder that serves as its home, runtime directory and
 * log folder. The constructor starts sway and polls until its clients' socket is found and its IPC
 * answers; typeLater and clockView then reach that session through the same folder. Programs of
 * the session pass through asUser, which drops root where needed. The destructor stops the typists
 * before sway and removes the folder last.
 */
#include "tests/support/headless_sway.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/programs.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr uid_t nobody = 65534;

// The clock's window in swaymsg's tree: "FULLSCREEN_MODE APPLICATION_INHIBITOR", e.g. "1 enabled".
constexpr const char* viewOfClock = R"(
import json, sys
def walk(node):
    if node.get("app_id") == "blockclock":
        inhibitors = node.get("idle_inhibitors") or {}
        print(node.get("fullscreen_mode", 0), inhibitors.get("application", "none"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))
)";

// The guard matters because pid_ stays -1 when sway was never started, and fork returns -1 on
// failure: kill with -1 would signal every process the caller may signal. Waiting also reaps a
// typist that has already finished.
void endProcess(pid_t pid) {
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}
}  // namespace

HeadlessSway::HeadlessSway() {
  char folder[] = "/tmp/blockclock-sway-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    return;
  }
  folder_ = folder;
  std::ofstream(folder_ + "/config") << "output * bg #000000 solid_color\n";
  // mkdtemp opens the folder to its owner alone, so under root it has to be handed to nobody
  // before sway can make its sockets there. On failure ready_ stays false and the destructor still
  // removes the folder.
  if (geteuid() == 0 && (chown(folder_.c_str(), nobody, nobody) != 0 ||
                         chown((folder_ + "/config").c_str(), nobody, nobody) != 0)) {
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    std::freopen("/dev/null", "r", stdin);
    std::freopen((folder_ + "/sway.log").c_str(), "w", stdout);
    std::freopen((folder_ + "/sway.log").c_str(), "a", stderr);
    std::vector<std::string> argv = {"env", "-i"};
    for (const std::string& variable : userEnvironment()) {
      argv.push_back(variable);
    }
    argv.insert(argv.end(), {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
                             "WLR_LIBINPUT_NO_DEVICES=1", "sway", "-c", folder_ + "/config"});
    execProgram(asUser(argv));
  }
  // Ready once the clients' socket is there and the IPC answers.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(15);
  while (!ready_ && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // sway names its clients' socket itself, the first free wayland-N of its own folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      // sway keeps a lock file beside the socket, such as wayland-1.lock next to wayland-1, and a
      // client cannot connect to that one.
      if (name.starts_with("wayland-") && !name.ends_with(".lock")) {
        socket_ = name;
      }
    }
    ready_ = !socket_.empty() &&
             runProgram(asUser({"sh", "-c",
                                "SWAYSOCK=$(ls \"$1\"/sway-ipc.*.sock) exec swaymsg -t get_version",
                                "sh", folder_}))
                     .status == 0;
  }
}

HeadlessSway::~HeadlessSway() {
  for (const pid_t typist : typists_) {
    endProcess(typist);
  }
  endProcess(pid_);
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

std::vector<std::string> HeadlessSway::asUser(std::vector<std::string> argv) const {
  if (geteuid() == 0) {
    // Goes in front of the whole command, so {"env", "-i"} becomes setpriv with its options, then
    // env -i. Both replace themselves with the program they start, so the forked pid becomes that
    // of sway or wtype, and SIGTERM reaches it directly.
    argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(nobody),
                               "--regid=" + std::to_string(nobody), "--clear-groups"});
  }
  return argv;
}

std::vector<std::string> HeadlessSway::userEnvironment() const {
  std::vector<std::string> environment = {"HOME=" + folder_, "XDG_RUNTIME_DIR=" + folder_,
                                          "PATH=/usr/bin:/bin"};
  // socket_ is still empty when sway itself is started, so sway gets no WAYLAND_DISPLAY; typists
  // started once it is known do.
  if (!socket_.empty()) {
    environment.push_back("WAYLAND_DISPLAY=" + socket_);
  }
  return environment;
}

std::vector<std::string> HeadlessSway::clientWrapper() const {
  return asUser({"env", "-u", "DISPLAY"});
}

std::vector<std::pair<std::string, std::string>> HeadlessSway::clientEnvironment() const {
  return {{"HOME", folder_},
          {"XDG_RUNTIME_DIR", folder_},
          {"WAYLAND_DISPLAY", socket_},
          {"SDL_VIDEODRIVER", "wayland"}};
}

void HeadlessSway::typeLater(std::chrono::milliseconds delay,
                             const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"env", "-i"};
  for (const std::string& variable : userEnvironment()) {
    argv.push_back(variable);
  }
  // wtype works through its arguments in order, so the pause has to precede the keys: 500 ms and
  // "-k", "F11" make wtype -s 500 -k F11.
  argv.insert(argv.end(), {"wtype", "-s", std::to_string(delay.count())});
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const pid_t typist = fork();
  if (typist == 0) {
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    execProgram(asUser(argv));
  }
  typists_.push_back(typist);
}

std::optional<HeadlessSway::View> HeadlessSway::clockView() const {
  // The folder and the script go in as $1 and $2, so the shell does not interpret the script's own
  // quotes. The pipeline's status is that of python3, which fails when it gets no JSON to parse.
  const ProgramRun tree = runProgram(
      asUser({"sh", "-c",
              "SWAYSOCK=$(ls \"$1\"/sway-ipc.*.sock) swaymsg -r -t get_tree | python3 -c \"$2\"",
              "sh", folder_, viewOfClock}));
  std::istringstream line(tree.out);
  int fullscreenMode = 0;
  std::string applicationInhibitor;
  // Without a clock window the script prints nothing and the read fails, which gives no view. "1
  // enabled" gives a view with both flags true, "0 none" one with both false.
  if (tree.status != 0 || !(line >> fullscreenMode >> applicationInhibitor)) {
    return std::nullopt;
  }
  return View{fullscreenMode != 0, applicationInhibitor == "enabled"};
}

std::string whyNoSwayTests() {
  for (const char* program : {"sway", "swaymsg", "wtype", "python3"}) {
    if (!programInstalled(program)) {
      return std::string(program) + " is not installed";
    }
  }
  // Needed only under root, where asUser puts setpriv before each command.
  if (geteuid() == 0 && !programInstalled("setpriv")) {
    return "setpriv is not installed (sway will not run as root)";
  }
  return "";
}
