#pragma once

// The six big digits of the 24-hour layout, which a count shows too, read back from a grid.

#include <string>

#include "tests/support/face.h"

// The digits on rows 10 to 16 as "HH:MM:SS", each field read from its lit cells at columns 2, 14,
// 30, 42, 58 and 70; '?' for a field that holds no digit's shape.
std::string sixDigitsOf(const Face& face);
std::string sixDigitsOf(const TextConsole& console);
