#pragma once

#include <string_view>

#include "services/speaker_clock.h"

// Plays the three-note chime when the minutes and seconds read "00:00".
void playHourlyChime(SpeakerClock& clock, std::string_view minuteSecondText);
