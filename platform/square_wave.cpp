// placeholder
#include "platform/square_wave.h"
void SquareWave::queue(int, std::chrono::nanoseconds) {}
void SquareWave::clear() {}
bool SquareWave::idle() const { return true; }
void SquareWave::render(std::int16_t*, std::size_t) {}
