#include "tests/support/processes.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

namespace {
// One count of /proc/<pid>/io, such as "rchar:", or -1 when it cannot be read.
long long ioCount(pid_t pid, std::string_view field) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value) {
    if (name == field) {
      return value;
    }
  }
  return -1;
}

// The state letter of /proc/<pid>/stat ('R', 'S', 'T', 'Z', ...), or 0 when it cannot be read.
char processState(pid_t pid) {
  std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(statFile, stat)) {
    return 0;
  }
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) {
    return 0;
  }
  return stat[close + 2];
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

}  // namespace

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

std::vector<pid_t> processesRunning(const std::string& path) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) {
    return found;
  }
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    char target[4096];
    const std::string link = std::string("/proc/") + entry->d_name + "/exe";
    const ssize_t length =
        pid > 0 && *end == '\0' ? readlink(link.c_str(), target, sizeof target - 1) : -1;
    if (length > 0 && std::string_view(target, static_cast<std::size_t>(length)) == path &&
        processRunning(static_cast<pid_t>(pid))) {
      found.push_back(static_cast<pid_t>(pid));
    }
  }
  closedir(proc);
  return found;
}

bool processRunning(pid_t pid) {
  const char state = processState(pid);
  return state != 0 && state != 'Z' && state != 'X';
}

bool processStopped(pid_t pid) { return processState(pid) == 'T'; }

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

long long bytesReadBy(pid_t pid) { return ioCount(pid, "rchar:"); }

long long writeCallsBy(pid_t pid) { return ioCount(pid, "syscw:"); }

long long cpuNanoseconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  long long onCpu = -1;
  schedstat >> onCpu;
  return onCpu;
}

unsigned long long ignoredSignals(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  unsigned long long ignored = 0;
  while (std::getline(status, line)) {
    if (line.rfind("SigIgn:", 0) == 0) {
      ignored = std::stoull(line.substr(7), nullptr, 16);
    }
  }
  return ignored;
}
