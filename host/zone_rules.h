#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/posix_zone_rule.h"

// A zone's offsets from UTC through the years, as its compiled file in the zone database holds
// them (TZif, RFC 8536): the changes it lists, and the rule for the times after the last of them.
// Read once, it gives the zone's local time of any instant without the C library's one zone of
// the process (TZ), so that the clock can show other zones beside its own.
class ZoneRules {
 public:
  // Nothing when the bytes are not a compiled zone that this reader can use.
  static std::optional<ZoneRules> fromFile(std::string_view bytes);

  // The zone's local time at an instant, as the C library's localtime gives it: the offset in
  // force then added, and in a zone that counts leap seconds ("right/") those passed taken off.
  std::chrono::local_seconds localTimeAt(std::chrono::sys_seconds at) const;

 private:
  struct LeapSecond {
    std::int64_t at;
    std::int64_t correction;
  };
  std::int32_t offsetAt(std::int64_t at) const;

  std::vector<std::int64_t> changes_;           // the instants the offset changes at, in order
  std::vector<std::int32_t> offsetFromChange_;  // the offset in force from each of them on
  std::int32_t offsetBeforeChanges_ = 0;
  std::vector<LeapSecond> leapSeconds_;
  std::optional<PosixZoneRule> ruleAfterChanges_;
};
