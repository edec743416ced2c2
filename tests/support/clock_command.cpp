#include "tests/support/clock_command.h"

#include <glob.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/support/programs.h"

std::string fakeTimeLibrary() {
  // The machine's own architecture's first: where another one's is installed beside it
  // (multiarch, for a cross build's tests), the first folder in the alphabet may be that one.
  const std::string own =
      "/usr/lib/" + std::string(BLOCKCLOCK_LIBRARY_ARCHITECTURE) + "/faketime/libfaketime.so.1";
  for (const char* pattern :
       {own.c_str(), "/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1",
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
