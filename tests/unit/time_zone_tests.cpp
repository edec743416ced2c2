// The zone database, as --zone asks it: only a compiled zone, a regular file that holds a whole
// TZif zone, is a zone, found under TZDIR when that is set; and the world clock's zones, each read
// from it once.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/time_zone.h"
#include "tests/support/scoped_environment.h"

namespace {
// A TZif header of the given version that announces one local time type of four abbreviation
// bytes and nothing else.
std::string zoneHeader(char version) {
  std::string header = "TZif";
  header += version;
  header += std::string(15, '\0');
  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt, each a 32-bit big-endian count.
  header += std::string(
      "\0\0\0\0"
      "\0\0\0\0"
      "\0\0\0\0"
      "\0\0\0\0"
      "\0\0\0\x01"
      "\0\0\0\x04",
      24);
  return header;
}
// That type: 9 hours east of UTC, not daylight time, abbreviation "JST".
const std::string japanBlock = std::string("\0\0\x7e\x90\0\0", 6) + std::string("JST\0", 4);
// Version 2: the 32-bit block, the 64-bit block and the footer's rule.
const std::string japanZone =
    zoneHeader('2') + japanBlock + zoneHeader('2') + japanBlock + "\nJST-9\n";

// A zone database of the test's own, as TZDIR for as long as it lives.
class ScratchDatabase {
 public:
  ScratchDatabase()
      : folder_(std::filesystem::temp_directory_path() /
                ("blockclock-zones-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "Asia");
    variable_.emplace("TZDIR", folder_.string());
  }
  ~ScratchDatabase() {
    variable_.reset();
    std::filesystem::remove_all(folder_);
  }
  ScratchDatabase(const ScratchDatabase&) = delete;
  ScratchDatabase& operator=(const ScratchDatabase&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }

 private:
  std::filesystem::path folder_;
  std::optional<ScopedEnvironmentVariable> variable_;
};
}  // namespace

TEST(ZoneDatabase, OnlyACompiledZoneIsAZone) {
  const ScratchDatabase database;
  EXPECT_EQ(zoneDatabaseFolder(), database.folder().string());
  database.write("Asia/Tokyo", japanZone);
  // A real zone's header and no more: the C library would show UTC for it.
  database.write("Asia/Header", japanZone.substr(0, 60));
  database.write("Asia/Short", "TZ");
  database.write("zone_table", "JP\t+353916+1394441\tAsia/Tokyo\n");
  std::filesystem::create_directories(database.folder() / "Europe");
  std::filesystem::create_symlink(database.folder() / "Asia/Tokyo", database.folder() / "Japan");
  std::filesystem::create_symlink("/nonexistent", database.folder() / "Nowhere");
  ASSERT_EQ(mkfifo((database.folder() / "Pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    bool known;
  };
  const std::vector<Case> cases = {
      {"Asia/Tokyo", true},  {"Japan", true},       {"Asia/Header", false},
      {"Asia/Short", false}, {"zone_table", false}, {"Europe", false},
      {"Nowhere", false},    {"Pipe", false},       {"Asia/Osaka", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fifo must not hold the check up: it is opened without waiting for a writer.
    EXPECT_EQ(zoneInDatabase(c.name), c.known);
  }
}

TEST(ZoneDatabase, TheSystemsOwnWhenTzdirIsUnset) {
  const char* before = std::getenv("TZDIR");
  const std::optional<std::string> saved =
      before != nullptr ? std::optional<std::string>(before) : std::nullopt;
  unsetenv("TZDIR");
  EXPECT_EQ(zoneDatabaseFolder(), "/usr/share/zoneinfo");
  if (std::filesystem::exists("/usr/share/zoneinfo/Asia/Tokyo")) {
    EXPECT_TRUE(zoneInDatabase("Asia/Tokyo"));
  }
  EXPECT_FALSE(zoneInDatabase("Mars/Olympus"));
  if (saved) {
    setenv("TZDIR", saved->c_str(), 1);
  }
}

TEST(LoadedZones, AZoneIsReadOnceAndOneThatCannotBeReadGivesNothing) {
  std::ifstream tokyo("/usr/share/zoneinfo/Asia/Tokyo", std::ios::binary);
  if (!tokyo) {
    GTEST_SKIP() << "Asia/Tokyo is not in /usr/share/zoneinfo";
  }
  const ScratchDatabase database;
  database.write("Asia/Tokyo", std::string(std::istreambuf_iterator<char>(tokyo), {}));
  database.write("Asia/Broken", "TZif2");
  using std::chrono::sys_days;
  using namespace std::chrono_literals;
  const sys_days day = std::chrono::year(2026) / 12 / 22;

  LoadedZones zones;
  // 01:07:09 on Tuesday 22 December 2026 in UTC is 10:07:09 the same day in Tokyo.
  const std::optional<Machine::LocalTime> first = zones.timeIn("Asia/Tokyo", day + 1h + 7min + 9s);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->sinceMidnight, 10h + 7min + 9s);
  EXPECT_EQ(first->date, (LocalDate{2026, 12, 22, 2}));
  EXPECT_EQ(first->nearestSecond, day + 1h + 7min + 9s);
  // Read before, the zone needs its file no more: at 15:00 UTC Tokyo has begun the next day.
  std::filesystem::remove(database.folder() / "Asia/Tokyo");
  const std::optional<Machine::LocalTime> later = zones.timeIn("Asia/Tokyo", day + 15h);
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->sinceMidnight, 0h);
  EXPECT_EQ(later->date, (LocalDate{2026, 12, 23, 3}));
  EXPECT_FALSE(zones.timeIn("Asia/Broken", day).has_value());
  EXPECT_FALSE(zones.timeIn("Mars/Olympus", day).has_value());
}

TEST(ZoneFile, OnlyAWholeZoneIsOne) {
  EXPECT_TRUE(zoneFileWhole(japanZone));
  EXPECT_TRUE(zoneFileWhole(zoneHeader('\0') + japanBlock));  // version 1 has no footer
  EXPECT_TRUE(zoneFileWhole(zoneHeader('3') + japanBlock + zoneHeader('3') + japanBlock + "\n\n"));
  // Cut anywhere short of the footer's last line end, it is none.
  for (std::size_t length = 0; length < japanZone.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_FALSE(zoneFileWhole(japanZone.substr(0, length)));
  }
  EXPECT_FALSE(zoneFileWhole((zoneHeader('\0') + japanBlock).substr(0, 53)));
  // Counts no zone has: no local time type, or flags for some types only.
  std::string noTypes = japanZone;
  noTypes[43] = '\0';
  EXPECT_FALSE(zoneFileWhole(noTypes));
  std::string someFlags = japanZone;
  someFlags[23] = '\x02';
  EXPECT_FALSE(zoneFileWhole(someFlags));
  // The footer must follow the 64-bit block.
  EXPECT_FALSE(
      zoneFileWhole(zoneHeader('2') + japanBlock + zoneHeader('2') + japanBlock + "JST-9\n"));
  EXPECT_FALSE(zoneFileWhole(zoneHeader('2') + japanBlock + "\nJST-9\n"));
}

TEST(ZoneFile, TheSystemsZonesAreWholeAndTheirHeadersAreNot) {
  std::ifstream in("/usr/share/zoneinfo/Asia/Tokyo", std::ios::binary);
  if (!in) {
    GTEST_SKIP() << "no zone database here";
  }
  const std::string tokyo{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(zoneFileWhole(tokyo));
  EXPECT_FALSE(zoneFileWhole(tokyo.substr(0, 60)));
}
