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
  // TZDIR may name any folder (/dev, say): the name is looked at first, so that no device or pipe
  // is opened at all (opening some does something: a tape rewinds), and the open file once more,
  // since the name may have been replaced in between. Without blocking, a pipe put there
  // meanwhile opens at once and is refused in turn.
  struct stat named {};
  if (stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) {
    return false;
  }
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
