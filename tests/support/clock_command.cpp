#include "tests/support/clock_command.h"

#include <glob.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/support/programs.h"

namespace {
// The machine an ELF file is built for (its e_machine), read from its header; 0 when it is none.
unsigned elfMachine(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::array<unsigned char, 20> header{};
  if (!file.read(reinterpret_cast<char*>(header.data()), header.size()) || header[0] != 0x7f ||
      header[1] != 'E' || header[2] != 'L' || header[3] != 'F') {
    return 0;
  }
  // Byte 5 says the order of the header's bytes: 1 for little-endian.
  return header[5] == 1 ? header[18] | (header[19] << 8U) : (header[18] << 8U) | header[19];
}
}  // namespace

std::string fakeTimeLibrary() {
  // A machine with other architectures' packages too (multiarch) has their copies of the library
  // beside its own, which the clock could not load: only one for this machine is taken.
  const unsigned ours = elfMachine("/proc/self/exe");
  for (const char* pattern :
       {"/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1",
        "/usr/local/lib/faketime/libfaketime.so.1"}) {
    glob_t found{};
    if (glob(pattern, 0, nullptr, &found) == 0) {
      for (std::size_t i = 0; i < found.gl_pathc; ++i) {
        if (elfMachine(found.gl_pathv[i]) == ours) {
          std::string library = found.gl_pathv[i];
          globfree(&found);
          return library;
        }
      }
    }
    globfree(&found);
  }
  return {};
}

std::string sanitizerOptions() {
  // The leak check stops the process's threads under a tracer, which can hang for good when a
  // terminal's hangup reaches both at once; and the display libraries keep what they allocated
  // to the end.
  const char* given = std::getenv("ASAN_OPTIONS");
  std::string options = given != nullptr && *given != '\0' ? std::string(given) + ":" : "";
  return options + "detect_leaks=0:verify_asan_link_order=0";
}

std::string clockInPane(const std::string& variables, const std::string& arguments) {
  return "env LC_ALL=C.UTF-8 LANG=C.UTF-8 TERM=tmux-256color TZ=UTC ASAN_OPTIONS=" +
         shellQuote(sanitizerOptions()) + " " + variables + " " + shellQuote(BLOCKCLOCK_BINARY) +
         " " + arguments;
}

std::string fakeTimeVariables(const std::string& faketime) {
  return "LD_PRELOAD=" + shellQuote(fakeTimeLibrary()) + " FAKETIME=" + shellQuote(faketime) +
         " FAKETIME_DONT_FAKE_MONOTONIC=1";
}

std::string fakeTimeFileVariables(const std::string& path) {
  return "LD_PRELOAD=" + shellQuote(fakeTimeLibrary()) +
         " FAKETIME_TIMESTAMP_FILE=" + shellQuote(path) +
         " FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1";
}

bool setFakeTime(const std::string& path, const std::string& faketime) {
  // Written whole under another name and renamed, so that no look finds it half written.
  const std::string written = path + ".new";
  {
    std::ofstream file(written, std::ios::trunc);
    file << faketime << '\n';
    if (!file.flush()) {
      return false;
    }
  }
  return std::rename(written.c_str(), path.c_str()) == 0;
}

std::string diskAudioVariables(const std::string& path) {
  return "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + shellQuote(path);
}

std::string paneAroundClock(const std::string& clock) {
  return "echo " + shellQuote(lineBeforeClock) + "; " + clock + "; echo EXIT=$?; exec sleep 60";
}

std::string whyNoPane(bool onFakeTime) {
  if (!programInstalled("tmux")) {
    return "tmux is not installed (tools/bootstrap installs it)";
  }
  if (onFakeTime && fakeTimeLibrary().empty()) {
    return "libfaketime is not installed (tools/bootstrap installs it)";
  }
  return {};
}
