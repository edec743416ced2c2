// placeholder
#include "platform/cp437.h"
char32_t cp437ToUnicode(std::uint8_t code) { return code; }
std::optional<std::uint8_t> unicodeToCp437(char32_t) { return std::nullopt; }
void appendUtf8(std::string& out, char32_t c) { out += static_cast<char>(c); }
