#pragma once

#include <string_view>

#include "display/time_reading.h"
#include "services/speaker_clock.h"

// Plays the three-note chime when the minutes and seconds read "00:00".
void playHourlyChime(SpeakerClock& clock, std::string_view minuteSecondText);

// The same chime with a count on the face, whose seconds are due at their own instants and cannot
// wait 0.9 s for it: the tune is started and the pass goes on. Passes come twice a second then,
// so it sounds once for the hour: `chimedHour` keeps the hour it last sounded at. Silent, and no
// time taken, on a muted clock.
void startHourlyChime(SpeakerClock& clock, const TimeReading& reading, int& chimedHour);
