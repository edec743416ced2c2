#pragma once

#include <ctime>

#include "services/machine.h"

// The system's clocks, as both back ends give them to the clock.

// The steady clock: it never jumps, so every wait and every sound length is measured on it.
Machine::Instant steadyNow();

// The local wall-clock time as a span since local midnight, to the nanosecond: the local time of
// the nearest whole second, plus how far the instant lies from that second (half a second either
// way). Rounded to the nearest second it is the local time of the rounded instant, which is a time
// the zone has even on the night its clocks change.
Machine::Duration localTimeSinceMidnight();
Machine::Duration localTimeSinceMidnight(const timespec& wall);
