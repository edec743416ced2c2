#pragma once

#include <optional>

#include "display/face_options.h"
#include "display/time_reading.h"

// Whether the chime keeps quiet at the minute a pass reads: inside the quiet hours, their start
// included and their end not. Never without quiet hours.
bool quietAt(const std::optional<QuietHours>& quiet, const TimeReading& reading);
