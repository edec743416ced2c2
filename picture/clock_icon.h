#pragma once

#include <span>
#include <string_view>

#include "picture/console_picture.h"

// The program's icon: rows of a big glyph (code page text, as the face draws them) in one colour,
// drawn as the console shows them and centred on a black square of `size` pixels.
Picture renderIcon(std::span<const std::string_view> rows, int colour, int size);
