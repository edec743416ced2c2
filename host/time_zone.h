#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "host/zone_rules.h"
#include "services/machine.h"

// The system's zone database: TZDIR when it is set and not empty, else /usr/share/zoneinfo.
std::string zoneDatabaseFolder();

// Whether the zone database has a zone of this name: a regular file under its folder that holds a
// whole compiled zone (zoneFileWhole). The name must already be one of the database's form
// (zoneNameWellFormed), so that it cannot reach outside the folder.
bool zoneInDatabase(const std::string& name);

// Whether these bytes are a whole compiled zone (TZif, RFC 8536), as ZoneRules reads one: each
// header with all the data its counts announce, and after a version 2 or later one the footer's TZ
// line. The C library takes a zone it cannot read for UTC, without a word; a file cut short is
// refused here instead.
bool zoneFileWhole(std::string_view bytes);

// From now on the local time is that zone's, as TZ=name would give it.
void useZone(const std::string& name);

// The zones of the world clock, each read from the database the first time it is asked for (the
// same way as zoneInDatabase looks at it), and from then on worked out without a system call.
class LoadedZones {
 public:
  // The local time in that zone at an instant, with its date; nothing when the database has no
  // such zone, or none that can be read. The name must be of the database's form, as above.
  std::optional<Machine::LocalTime> timeIn(const std::string& name, std::chrono::sys_seconds at);

 private:
  std::map<std::string, std::optional<ZoneRules>, std::less<>> rules_;
};
