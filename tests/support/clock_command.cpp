#include "tests/support/clock_command.h"

#include <glob.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/programs.h"

namespace {
// The clock under test reads no config file of the user's or of the machine's, whoever runs the
// tests: a test that wants one names it. Set before any test starts a clock, for every clock. The
// folder lies below a device, so that nothing can make it: PulseAudio, below SDL, makes its own
// folder under XDG_CONFIG_HOME, and one under /nonexistent would leave that name taken.
const bool configFilesLeftOut = [] {
  setenv("XDG_CONFIG_HOME", "/dev/null/blockclock-tests", 1);
  setenv("XDG_CONFIG_DIRS", "/dev/null/blockclock-tests", 1);
  return true;
}();

// What an ELF file is built for: its class, byte order and machine (bytes 4, 5, 18 and 19 of its
// header); empty when it is none.
std::string elfTargetOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string header(20, '\0');
  if (!file.read(header.data(), static_cast<std::streamsize>(header.size())) ||
      header.compare(0, 4, "\177ELF") != 0) {
    return {};
  }
  return header.substr(4, 2) + header.substr(18, 2);
}
}  // namespace

std::string fakeTimeLibrary() {
  // A machine may hold the library of another architecture too (libfaketime:arm64 beside
  // libfaketime:amd64), which the loader would pass over: only one built as the clock is will do.
  const std::string wanted = elfTargetOf(BLOCKCLOCK_BINARY);
  for (const char* pattern :
       {"/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1",
        "/usr/local/lib/faketime/libfaketime.so.1"}) {
    glob_t found{};
    if (glob(pattern, 0, nullptr, &found) == 0) {
      for (std::size_t i = 0; i < found.gl_pathc; ++i) {
        const std::string library = found.gl_pathv[i];
        if (elfTargetOf(library) == wanted) {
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
  // Files keep their real times, lest a faked program write caches (fontconfig's) that other
  // programs then find stale.
  return "LD_PRELOAD=" + shellQuote(fakeTimeLibrary()) + " FAKETIME=" + shellQuote(faketime) +
         " FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1";
}

std::string fakeTimeFileVariables(const std::string& path) {
  return "LD_PRELOAD=" + shellQuote(fakeTimeLibrary()) +
         " FAKETIME_TIMESTAMP_FILE=" + shellQuote(path) +
         " FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1";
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
