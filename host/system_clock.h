#pragma once

#include "services/machine.h"

// The system's clocks, as both back ends give them to the clock.

// The steady clock: it never jumps, so every wait and every sound length is measured on it.
Machine::Instant steadyNow();

// The local wall-clock time as a span since local midnight, to the nanosecond.
Machine::Duration localTimeSinceMidnight();
