// The zone database, as --zone asks it: only a compiled zone, a regular file that starts with
// "TZif", is a zone, found under TZDIR when that is set; and the world clock's zones, each read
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
  database.write("Asia/Tokyo", std::string("TZif2") + std::string(40, '\0'));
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
      {"Asia/Tokyo", true}, {"Japan", true},    {"Asia/Short", false}, {"zone_table", false},
      {"Europe", false},    {"Nowhere", false}, {"Pipe", false},       {"Asia/Osaka", false},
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
