#pragma once

#include <ctime>
#include <string>

#include "services/machine.h"

// The system's clocks, as both back ends give them to the clock.

// The steady clock: it never jumps, so every wait and every sound length is measured on it.
Machine::Instant steadyNow();

// The uptime (uptimeClockNow): the steady clock with the time the machine was suspended added,
// where the system keeps one (CLOCK_BOOTTIME), which no setting of the wall clock, NTP step or
// change of the zone's offset moves.
Machine::Duration uptimeNow();

// The local wall-clock time as a span since local midnight, to the nanosecond: the local time of
// the nearest whole second, plus how far the instant lies from that second (half a second either
// way), with that second's local date. Rounded to the nearest second it is the local time of the
// rounded instant, which is a time the zone has even on the night its clocks change.
Machine::LocalTime localTimeNow();
Machine::LocalTime localTimeAt(const timespec& wall);

// A date in the words of LC_TIME (the program sets it from the environment): the weekday, the
// day, the month and the year, the locale's short form, or its short weekday, as UTF-8.
std::string localDateText(const LocalDate& date, DateForm form);
