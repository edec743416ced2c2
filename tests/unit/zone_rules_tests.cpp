// The world clock's reader of compiled zones: the rule of a TZ string, each zone's local time
// held against the C library's localtime in that zone, over the changes listed and the years
// the rule alone covers, and files cut short or spoilt.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/posix_zone_rule.h"
#include "host/zone_rules.h"
#include "tests/support/scoped_environment.h"

using namespace std::chrono_literals;

namespace {
using std::chrono::sys_seconds;

constexpr const char* zoneFolder = "/usr/share/zoneinfo";

sys_seconds utc(int year, unsigned month, unsigned day, int hour, int minute, int second) {
  return std::chrono::sys_days(std::chrono::year(year) / std::chrono::month(month) /
                               std::chrono::day(day)) +
         std::chrono::hours(hour) + std::chrono::minutes(minute) + std::chrono::seconds(second);
}

std::optional<std::string> fileOf(const std::string& zone) {
  std::ifstream file(std::string(zoneFolder) + "/" + zone, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The local time that localtime gives for an instant, in the zone TZ names, as seconds on that
// zone's calendar.
long long cLibraryLocalTime(sys_seconds at) {
  const std::time_t instant = at.time_since_epoch().count();
  std::tm local{};
  localtime_r(&instant, &local);
  const auto day = std::chrono::sys_days(std::chrono::year(local.tm_year + 1900) /
                                         std::chrono::month(unsigned(local.tm_mon + 1)) /
                                         std::chrono::day(unsigned(local.tm_mday)));
  return day.time_since_epoch().count() * 86400LL + local.tm_hour * 3600LL + local.tm_min * 60LL +
         local.tm_sec;
}
}  // namespace

TEST(PosixZoneRule, OffsetsOnEitherSideOfEachChange) {
  struct Case {
    const char* rule;
    sys_seconds at;
    std::chrono::seconds offset;
  };
  const std::vector<Case> cases = {
      // New York: from 02:00 EST on the second Sunday of March, to 02:00 EDT on the first Sunday
      // of November.
      {"EST5EDT,M3.2.0,M11.1.0", utc(2026, 3, 8, 6, 59, 59), -5h},
      {"EST5EDT,M3.2.0,M11.1.0", utc(2026, 3, 8, 7, 0, 0), -4h},
      {"EST5EDT,M3.2.0,M11.1.0", utc(2026, 11, 1, 5, 59, 59), -4h},
      {"EST5EDT,M3.2.0,M11.1.0", utc(2026, 11, 1, 6, 0, 0), -5h},
      // Sydney's summer spans the new year; it ends at 03:00 AEDT on the first Sunday of April.
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2026, 1, 1, 0, 0, 0), 11h},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2026, 4, 4, 15, 59, 59), 11h},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2026, 4, 4, 16, 0, 0), 10h},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2026, 10, 3, 16, 0, 0), 11h},
      // Dublin's standard time is its summer one; winter is an hour behind it. Week 5 is the last.
      {"IST-1GMT0,M10.5.0,M3.5.0/1", utc(2026, 7, 1, 12, 0, 0), 1h},
      {"IST-1GMT0,M10.5.0,M3.5.0/1", utc(2026, 10, 25, 0, 59, 59), 1h},
      {"IST-1GMT0,M10.5.0,M3.5.0/1", utc(2026, 10, 25, 1, 0, 0), 0h},
      // Quoted names, minutes in the offset, no summer time.
      {"<+0330>-3:30", utc(2026, 6, 1, 0, 0, 0), 3h + 30min},
      {"<-03>3", utc(2026, 6, 1, 0, 0, 0), -3h},
      // Summer all year round: its end and the next start fall at one instant.
      {"EST5EDT,0/0,J365/25", utc(2027, 1, 1, 5, 0, 0), -4h},
      {"EST5EDT,0/0,J365/25", utc(2026, 12, 31, 23, 0, 0), -4h},
      // Greenland: changes at -1:00 and 0:00 local, which the wider times allow: -1:00 on the
      // last Sunday of March, 29 March 2026, is 23:00 on the Saturday.
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", utc(2026, 3, 29, 0, 59, 59), -2h},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", utc(2026, 3, 29, 1, 0, 0), -1h},
      // Day 60 of Jn is 1 March even in a leap year; n counts from 0 and takes 29 February.
      {"AAA0BBB,J60/0,J300/0", utc(2028, 2, 29, 23, 59, 59), 0h},
      {"AAA0BBB,J60/0,J300/0", utc(2028, 3, 1, 0, 0, 0), 1h},
      {"AAA0BBB,59/0,300/0", utc(2028, 2, 28, 23, 59, 59), 0h},
      {"AAA0BBB,59/0,300/0", utc(2028, 2, 29, 0, 0, 0), 1h},
      // A summer time without its days takes the United States' since 2007, as the C library.
      {"EST5EDT", utc(2026, 3, 8, 7, 0, 0), -4h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    SCOPED_TRACE(c.at.time_since_epoch().count());
    const std::optional<PosixZoneRule> rule = PosixZoneRule::parse(c.rule);
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->offsetAt(c.at), c.offset);
  }
}

TEST(PosixZoneRule, RefusesWhatIsNoRule) {
  for (const char* text :
       {"", "5", "EST", "ES5", "<AB>5", "<A/B>5", "EST25", "EST5EDT,M3.2.0",
        "EST5EDT,M13.1.0,M11.1.0", "EST5EDT,M3.6.0,M11.1.0", "EST5EDT,M3.2.7,M11.1.0",
        "EST5EDT,M3.2,M11.1.0", "EST5EDT,J0,J365", "EST5EDT,366,0", "EST5EDT,M3.2.0/168,M11.1.0",
        "EST5 ", "EST5:60", "EST5EDT;M3.2.0,M11.1.0"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(PosixZoneRule::parse(text).has_value());
  }
}

TEST(ZoneRules, EachZonesTimeIsTheCLibrarysTimeOfTheSameInstant) {
  // Changes of an hour each way, of half an hour (Lord Howe), a summer behind the standard time
  // (Dublin), the far east and west of the date line, zones that dropped summer time (Tehran,
  // Tokyo), one that skipped a day (Apia), the database's plain UTC, and a zone that counts leap
  // seconds.
  const std::vector<std::string> zones = {
      "America/New_York",
      "Europe/Berlin",
      "Australia/Sydney",
      "Australia/Lord_Howe",
      "Europe/Dublin",
      "Asia/Kolkata",
      "Asia/Tehran",
      "Asia/Tokyo",
      "Pacific/Apia",
      "Pacific/Chatham",
      "America/Sao_Paulo",
      "America/Nuuk",
      "Africa/Casablanca",
      "Etc/GMT+5",
      "UTC",
      "right/America/New_York",
  };
  // Every 61 hours and 7 minutes from 1901 to 2100, so that each hour of the day and each day of
  // the week comes round, past the changes the file lists and far into the rule's years.
  const sys_seconds first = utc(1901, 12, 14, 0, 0, 0);
  const sys_seconds last = utc(2100, 1, 1, 0, 0, 0);
  for (const std::string& zone : zones) {
    SCOPED_TRACE(zone);
    const std::optional<std::string> bytes = fileOf(zone);
    if (!bytes) {
      std::cerr << zone << " is not in " << zoneFolder << ": not checked\n";
      continue;
    }
    const std::optional<ZoneRules> rules = ZoneRules::fromFile(*bytes);
    ASSERT_TRUE(rules.has_value());
    const ScopedEnvironmentVariable inZone("TZ", zone);
    int differences = 0;
    for (sys_seconds at = first; at < last && differences < 5; at += 61h + 7min) {
      for (const std::chrono::seconds aside : {0s, 1s, -1s}) {
        const long long wanted = cLibraryLocalTime(at + aside);
        const long long got = rules->localTimeAt(at + aside).time_since_epoch().count();
        if (got != wanted) {
          ADD_FAILURE() << "at " << (at + aside).time_since_epoch().count() << ": " << got
                        << " instead of " << wanted;
          ++differences;
        }
      }
    }
  }
}

TEST(ZoneRules, TheNightsNewYorksClocksChange) {
  const std::optional<std::string> bytes = fileOf("America/New_York");
  if (!bytes) {
    GTEST_SKIP() << "America/New_York is not in " << zoneFolder;
  }
  const std::optional<ZoneRules> rules = ZoneRules::fromFile(*bytes);
  ASSERT_TRUE(rules.has_value());
  struct Case {
    sys_seconds at;
    sys_seconds local;  // written as if it were UTC
  };
  // 2026 is among the changes the file lists; 2090 only the rule covers.
  const std::vector<Case> cases = {
      {utc(2026, 3, 8, 6, 59, 59), utc(2026, 3, 8, 1, 59, 59)},
      {utc(2026, 3, 8, 7, 0, 0), utc(2026, 3, 8, 3, 0, 0)},
      {utc(2026, 11, 1, 5, 59, 59), utc(2026, 11, 1, 1, 59, 59)},
      {utc(2026, 11, 1, 6, 0, 0), utc(2026, 11, 1, 1, 0, 0)},
      {utc(2090, 3, 12, 6, 59, 59), utc(2090, 3, 12, 1, 59, 59)},
      {utc(2090, 3, 12, 7, 0, 0), utc(2090, 3, 12, 3, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.time_since_epoch().count());
    EXPECT_EQ(rules->localTimeAt(c.at).time_since_epoch(), c.local.time_since_epoch());
  }
}

TEST(ZoneRules, AFileCutShortOrSpoiltIsNoZone) {
  const std::optional<std::string> bytes = fileOf("America/New_York");
  if (!bytes) {
    GTEST_SKIP() << "America/New_York is not in " << zoneFolder;
  }
  // The rule after the changes stands last, between two line ends; cut anywhere before the
  // second, the file is refused (and read no further than it goes), as the --zone check refuses it.
  const std::size_t ruleStarts = bytes->rfind('\n', bytes->size() - 2);
  ASSERT_NE(ruleStarts, std::string::npos);
  for (std::size_t length = 0; length < bytes->size(); ++length) {
    EXPECT_FALSE(ZoneRules::fromFile(std::string_view(*bytes).substr(0, length)).has_value())
        << "cut to " << length << " bytes";
  }
  // With an empty rule, the last change listed holds: in 2090 New York stays on standard time.
  const std::optional<ZoneRules> withoutRule =
      ZoneRules::fromFile(bytes->substr(0, ruleStarts + 1) + "\n");
  ASSERT_TRUE(withoutRule.has_value());
  EXPECT_EQ(withoutRule->localTimeAt(utc(2090, 7, 1, 12, 0, 0)),
            std::chrono::local_seconds(utc(2090, 7, 1, 7, 0, 0).time_since_epoch()));
  std::string spoilt = *bytes;
  spoilt[0] = 'X';
  EXPECT_FALSE(ZoneRules::fromFile(spoilt).has_value());
}
