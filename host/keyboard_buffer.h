#pragma once

#include <cstddef>

// Keys that may wait at once, as in the PC's keyboard buffer. What a back end does with more is
// its own: a terminal leaves them unread in the terminal, a window drops them.
inline constexpr std::size_t keyBufferSize = 16;
