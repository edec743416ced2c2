// placeholder
#include "platform/sdl_speaker.h"
SdlSpeaker::SdlSpeaker(bool) {}
SdlSpeaker::~SdlSpeaker() {}
void SdlSpeaker::queue(int, std::chrono::nanoseconds) {}
void SdlSpeaker::silence() {}
void SdlSpeaker::closeWhenIdle() {}
