// Feeds arbitrary bytes to the key decoder in chunks and checks that every key it gives is a
// key text the console accepts: one character 1-255, or code 0 and a scan code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/key_decoder.h"

namespace {
void checkKeys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    const bool character = key.size() == 1 && key[0] != '\0';
    const bool scanCode = key.size() == 2 && key[0] == '\0';
    if (!character && !scanCode) {
      std::abort();
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  // The first byte picks the chunk size, so one input also tries sequences cut at many places.
  const std::size_t chunk = static_cast<std::size_t>(data[0] % 16) + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  KeyDecoder decoder;
  std::vector<std::string> keys;
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    decoder.feed(bytes.substr(at, chunk), keys);
    checkKeys(keys);
    keys.clear();
  }
  decoder.timeOut(keys);
  checkKeys(keys);
  if (decoder.pending()) {
    std::abort();
  }
  return 0;
}
