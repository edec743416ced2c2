#include "host/time_zone.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace {
// The largest zone of the database is a few KiB; a file far beyond that is none.
constexpr std::size_t largestZoneFile = 1 << 20;

// Opens the zone's file for reading, or gives -1. TZDIR may name any folder (/dev, say): the name
// is looked at first, so that no device or pipe is opened at all (opening some does something: a
// tape rewinds), and the open file once more, since the name may have been replaced in between.
// Without blocking, a pipe put there meanwhile opens at once and is refused in turn.
int openZoneFile(const std::string& name) {
  const std::string path = zoneDatabaseFolder() + "/" + name;
  struct stat named {};
  if (stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) {
    return -1;
  }
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file < 0) {
    return -1;
  }
  struct stat status {};
  if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(file);
    return -1;
  }
  return file;
}

// The whole of the zone's file, or nothing.
std::optional<std::string> readZoneFile(const std::string& name) {
  const int file = openZoneFile(name);
  if (file < 0) {
    return std::nullopt;
  }
  std::string bytes;
  std::array<char, 4096> block{};
  for (;;) {
    const ssize_t got = read(file, block.data(), block.size());
    if (got <= 0 || bytes.size() + static_cast<std::size_t>(got) > largestZoneFile) {
      close(file);
      return got == 0 ? std::optional<std::string>(bytes) : std::nullopt;
    }
    bytes.append(block.data(), static_cast<std::size_t>(got));
  }
}

// The local time of a count of seconds on the zone's own calendar.
Machine::LocalTime localTimeOf(std::chrono::local_seconds local, std::chrono::sys_seconds at) {
  using namespace std::chrono;
  const local_days day = floor<days>(local);
  const year_month_day date(day);
  return {local - day,
          LocalDate{static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                    static_cast<int>(unsigned(date.day())),
                    static_cast<int>(weekday(day).c_encoding())},
          at};
}
}  // namespace

bool zoneFileWhole(std::string_view bytes) { return ZoneRules::fromFile(bytes).has_value(); }

std::string zoneDatabaseFolder() {
  const char* folder = std::getenv("TZDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo";
}

bool zoneInDatabase(const std::string& name) {
  const std::optional<std::string> bytes = readZoneFile(name);
  return bytes && zoneFileWhole(*bytes);
}

void useZone(const std::string& name) {
  setenv("TZ", name.c_str(), 1);
  tzset();
}

std::optional<Machine::LocalTime> LoadedZones::timeIn(const std::string& name,
                                                      std::chrono::sys_seconds at) {
  auto found = rules_.find(name);
  if (found == rules_.end()) {
    const std::optional<std::string> bytes = readZoneFile(name);
    found = rules_.emplace(name, bytes ? ZoneRules::fromFile(*bytes) : std::nullopt).first;
  }
  if (!found->second) {
    return std::nullopt;
  }
  return localTimeOf(found->second->localTimeAt(at), at);
}
