#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The Unicode character that shows a code page 437 code; codes 1 to 31 and 127 are the PC's
// symbols (☺ … ▼, ⌂), and code 0 shows as a blank.
char32_t cp437ToUnicode(std::uint8_t code);

// The code page 437 code of a Unicode character, when the code page has it.
std::optional<std::uint8_t> unicodeToCp437(char32_t character);

// Appends the UTF-8 encoding of a character.
void appendUtf8(std::string& out, char32_t character);
