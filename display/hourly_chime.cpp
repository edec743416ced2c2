// placeholder
#include "display/hourly_chime.h"
void playHourlyChime(SpeakerClock&, std::string_view) {}
