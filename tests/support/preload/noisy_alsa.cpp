// Preloaded into the clock under test in place of ALSA's snd_pcm_open: a sound library as noisy
// as some are. Each device open writes 128 KiB to standard error, 2048 lines that were never
// written before, then one complaint a hundred times over, and fails as a missing card does.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

extern "C" int snd_pcm_open(void** pcm, const char*, int, int) {
  static int opens = 0;
  ++opens;
  std::string text;
  for (int line = 1; line <= 2048; ++line) {
    char start[64];
    std::snprintf(start, sizeof start, "noisy_alsa: open %03d, line %04d of 2048 ", opens, line);
    std::string whole(start);
    whole.resize(63, '.');  // 64 bytes with the line end
    text += whole + "\n";
  }
  for (int again = 0; again < 100; ++again) {
    text += "noisy_alsa: the same complaint again\n";
  }
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t step = write(STDERR_FILENO, text.data() + written, text.size() - written);
    if (step <= 0) {
      break;
    }
    written += static_cast<std::size_t>(step);
  }
  *pcm = nullptr;
  return -ENOENT;
}
