#pragma once

#include <string>
#include <string_view>

// The value of the decimal number at the start of a text: blanks, tabs and line ends are skipped
// wherever they stand, reading stops at the first character that cannot continue the number,
// and a text with no number gives 0.
int leadingValue(std::string_view text);

// The first or the last n characters; the whole text when it is shorter.
std::string leftText(std::string_view text, std::size_t n);
std::string rightText(std::string_view text, std::size_t n);
