#include "display/quiet_hours.h"

#include "display/text_ops.h"

bool quietAt(const std::optional<QuietHours>& quiet, const TimeReading& reading) {
  if (!quiet) {
    return false;
  }
  const int minute = reading.hour24 * 60 + leadingValue(reading.minuteTens) * 10 +
                     leadingValue(reading.minuteOnes);
  if (quiet->start < quiet->end) {
    return minute >= quiet->start && minute < quiet->end;
  }
  // Across midnight: from the start to the day's end, and from its beginning to the end.
  return minute >= quiet->start || minute < quiet->end;
}
