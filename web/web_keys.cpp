#include "web/web_keys.h"

#include <array>
#include <cstdint>
#include <optional>

#include "services/cp437.h"
#include "services/text_console.h"

namespace {
struct NamedKey {
  std::string_view name;  // KeyboardEvent.key
  std::uint8_t scanCode;
};

// The PC's scan codes of the keys without a character. The keypad's keys with Num Lock off are
// named like the cursor keys by the browser itself.
// clang-format off
constexpr std::array<NamedKey, 22> scanKeys = {{
    {"ArrowUp", 72}, {"ArrowDown", 80}, {"ArrowLeft", 75}, {"ArrowRight", 77},
    {"Home", 71},    {"End", 79},       {"PageUp", 73},    {"PageDown", 81},
    {"Insert", 82},  {"Delete", 83},
    {"F1", 59}, {"F2", 60}, {"F3", 61}, {"F4", 62}, {"F5", 63}, {"F6", 64},
    {"F7", 65}, {"F8", 66}, {"F9", 67}, {"F10", 68}, {"F11", 133}, {"F12", 134},
}};
// Alt+letter, a to z: the scan code of the letter's key.
constexpr std::array<std::uint8_t, 26> altLetterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a-m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n-z
};
// clang-format on
constexpr std::uint8_t shiftTabScanCode = 15;

std::string scanKeyText(std::uint8_t scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

// The one character a key name stands for, when it is one: "é", "Y", " ". Names of keys
// ("Shift", "Dead", "Unidentified") are longer than one character and give nothing.
std::optional<char32_t> singleCharacter(std::string_view utf8) {
  if (utf8.empty()) {
    return std::nullopt;
  }
  const auto lead = static_cast<unsigned char>(utf8[0]);
  std::size_t length = 0;
  char32_t character = 0;
  if (lead < 0x80) {
    length = 1;
    character = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    character = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    character = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    character = lead & 0x07u;
  } else {
    return std::nullopt;
  }
  if (utf8.size() != length) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto follow = static_cast<unsigned char>(utf8[i]);
    if ((follow & 0xC0) != 0x80) {
      return std::nullopt;
    }
    character = (character << 6) | (follow & 0x3Fu);
  }
  return character;
}

std::optional<std::size_t> asciiLetter(char32_t character) {
  if (character >= U'a' && character <= U'z') {
    return static_cast<std::size_t>(character - U'a');
  }
  if (character >= U'A' && character <= U'Z') {
    return static_cast<std::size_t>(character - U'A');
  }
  return std::nullopt;
}
}  // namespace

std::string keyTextForBrowserKey(const BrowserKey& press) {
  if (press.key == "Escape") {
    return charText(27);
  }
  if (press.key == "Enter") {
    return charText(13);
  }
  if (press.key == "Backspace") {
    return charText(8);
  }
  if (press.key == "Tab") {
    return press.shift ? scanKeyText(shiftTabScanCode) : charText(9);
  }
  for (const NamedKey& named : scanKeys) {
    if (press.key == named.name) {
      return scanKeyText(named.scanCode);
    }
  }
  const std::optional<char32_t> character = singleCharacter(press.key);
  if (!character) {
    return {};
  }
  // With Ctrl and Alt both held the key is AltGr on many systems, and its character is what was
  // typed; only a plain letter with them is a shortcut of the PC's.
  if (const std::optional<std::size_t> letter = asciiLetter(*character)) {
    if (press.alt) {
      return scanKeyText(altLetterScanCodes[*letter]);
    }
    if (press.control) {
      return charText(static_cast<int>(*letter) + 1);
    }
  }
  const std::optional<std::uint8_t> code = unicodeToCp437(*character);
  // The control codes have keys of their own above; as typed characters they are dropped.
  if (!code || *code < 32) {
    return {};
  }
  return charText(*code);
}
