#include "web/web_keys.h"

#include <array>
#include <cstdint>
#include <optional>

#include "services/cp437.h"
#include "services/pc_keyboard.h"
#include "services/text_console.h"

namespace {
struct NamedKey {
  std::string_view name;  // KeyboardEvent.key
  std::uint8_t scanCode;
};

// The keys without a character. The browser names the keypad's keys with Num Lock off like the
// cursor and editing keys.
// clang-format off
constexpr std::array<NamedKey, 22> scanKeys = {{
    {"ArrowUp", scanUp},     {"ArrowDown", scanDown}, {"ArrowLeft", scanLeft},
    {"ArrowRight", scanRight}, {"Home", scanHome},    {"End", scanEnd},
    {"PageUp", scanPageUp},  {"PageDown", scanPageDown},
    {"Insert", scanInsert},  {"Delete", scanDelete},
    {"F1", scanF1}, {"F2", scanF2}, {"F3", scanF3}, {"F4", scanF4}, {"F5", scanF5},
    {"F6", scanF6}, {"F7", scanF7}, {"F8", scanF8}, {"F9", scanF9}, {"F10", scanF10},
    {"F11", scanF11}, {"F12", scanF12},
}};
// clang-format on

// The one character a key's name stands for, when it is one: "é", "Y", " ". The names of keys
// without one ("Shift", "Dead", "Unidentified") are longer and give nothing.
std::optional<char32_t> singleCharacter(std::string_view utf8) {
  Utf8Reader reader;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    switch (reader.take(static_cast<unsigned char>(utf8[i]))) {
      case Utf8Reader::Step::more:
        break;
      case Utf8Reader::Step::character:
        if (i + 1 == utf8.size()) {
          return reader.character();
        }
        return std::nullopt;
      case Utf8Reader::Step::refused:
      case Utf8Reader::Step::cutShort:
        return std::nullopt;
    }
  }
  return std::nullopt;
}
}  // namespace

std::string keyTextForBrowserKey(const BrowserKey& press) {
  if (press.key == "Escape") {
    return charText(escCode);
  }
  if (press.key == "Enter") {
    return charText(enterCode);
  }
  if (press.key == "Backspace") {
    return charText(backspaceCode);
  }
  if (press.key == "Tab") {
    return press.shift ? scanKeyText(scanShiftTab) : charText(tabCode);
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
  // Ctrl and Alt together are AltGr on many systems, and its key is then the character typed
  // ("@", "€"); only a letter, digit, '-' or '=' with them is a shortcut of the PC's.
  if (*character < 0x80) {
    const auto ascii = static_cast<char>(*character);
    if (press.alt) {
      if (const std::optional<std::uint8_t> scanCode = altScanCode(ascii)) {
        return scanKeyText(*scanCode);
      }
    } else if (press.control) {
      if (ascii >= 'a' && ascii <= 'z') {
        return charText(ascii - 'a' + 1);  // Ctrl+A to Ctrl+Z type the control codes 1 to 26
      }
      if (ascii >= 'A' && ascii <= 'Z') {
        return charText(ascii - 'A' + 1);
      }
    }
  }
  const std::optional<std::uint8_t> code = typedCp437(*character);
  if (!code) {
    return {};
  }
  return charText(*code);
}
