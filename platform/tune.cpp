// placeholder
#include "platform/tune.h"
int noteFrequency(int, int) { return 0; }
std::optional<std::vector<TuneNote>> parseTune(std::string_view, TuneSettings&) { return std::vector<TuneNote>{}; }
