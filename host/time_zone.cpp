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
constexpr std::size_t headerSize = 44;  // "TZif", the version, 15 reserved bytes, six counts
// The largest zone of the database is a few KiB; a file far beyond that is none.
constexpr std::size_t largestZoneFile = 1 << 20;

// The length of the data block after the header at `at`, with times of `timeSize` bytes; nothing
// when the header is not there whole or its counts cannot be those of a zone.
std::optional<std::size_t> dataBlockSize(std::string_view bytes, std::size_t at,
                                         std::size_t timeSize) {
  if (bytes.size() < at + headerSize || bytes.substr(at, 4) != "TZif") {
    return std::nullopt;
  }
  std::array<std::size_t, 6> counts{};
  for (std::size_t i = 0; i < counts.size(); ++i) {
    std::uint32_t count = 0;
    for (std::size_t byte = 0; byte < 4; ++byte) {
      count = (count << 8) | static_cast<unsigned char>(bytes[at + 20 + 4 * i + byte]);
    }
    counts[i] = count;
  }
  const auto [utcFlags, standardFlags, leaps, transitions, types, abbreviationBytes] = counts;
  // Every zone has at least one local time type, with its abbreviation; the two flag lists are
  // one a type or none.
  if (types == 0 || abbreviationBytes == 0 || (utcFlags != 0 && utcFlags != types) ||
      (standardFlags != 0 && standardFlags != types)) {
    return std::nullopt;
  }
  return transitions * (timeSize + 1) + types * 6 + abbreviationBytes + leaps * (timeSize + 4) +
         standardFlags + utcFlags;
}
}  // namespace

bool zoneFileWhole(std::string_view bytes) {
  const std::optional<std::size_t> firstData = dataBlockSize(bytes, 0, 4);
  if (!firstData) {
    return false;
  }
  const std::size_t firstEnd = headerSize + *firstData;
  if (bytes[4] == '\0') {  // version 1: 32-bit times only, and no footer
    return bytes.size() >= firstEnd;
  }
  const std::optional<std::size_t> secondData = dataBlockSize(bytes, firstEnd, 8);
  if (!secondData) {
    return false;
  }
  // The footer: the TZ rule for the times after the last transition, between two line ends.
  const std::size_t footer = firstEnd + headerSize + *secondData;
  return bytes.size() > footer && bytes[footer] == '\n' &&
         bytes.find('\n', footer + 1) != std::string_view::npos;
}

namespace {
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
