#include "host/time_zone.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>

std::string zoneDatabaseFolder() {
  const char* folder = std::getenv("TZDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo";
}

bool zoneInDatabase(const std::string& name) {
  const std::string path = zoneDatabaseFolder() + "/" + name;
  // Opened without following the last link's target into a fifo or a device: a regular file is
  // asked of what was opened, not of the name, so nothing can be swapped in between.
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file < 0) {
    return false;
  }
  struct stat status {};
  std::array<char, 4> magic{};
  const bool known = fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
                     read(file, magic.data(), magic.size()) == static_cast<ssize_t>(magic.size()) &&
                     std::memcmp(magic.data(), "TZif", magic.size()) == 0;
  close(file);
  return known;
}

void useZone(const std::string& name) {
  setenv("TZ", name.c_str(), 1);
  tzset();
}
