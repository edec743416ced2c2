#pragma once

#include <string>

// The system's zone database: TZDIR when it is set and not empty, else /usr/share/zoneinfo.
std::string zoneDatabaseFolder();

// Whether the zone database has a zone of this name: a regular file under its folder that starts
// as every compiled zone does ("TZif"). The name must already be one of the database's form
// (zoneNameWellFormed), so that it cannot reach outside the folder.
bool zoneInDatabase(const std::string& name);

// From now on the local time is that zone's, as TZ=name would give it.
void useZone(const std::string& name);
