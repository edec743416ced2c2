// placeholder
#include "platform/key_decoder.h"
void KeyDecoder::feed(std::string_view, std::vector<std::string>&) {}
void KeyDecoder::timeOut(std::vector<std::string>&) {}
bool KeyDecoder::pending() const { return false; }
