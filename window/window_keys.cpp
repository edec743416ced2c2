#include "window/window_keys.h"

#include <SDL.h>

#include <array>
#include <optional>
#include <span>

#include "services/text_console.h"
#include "terminal/key_decoder.h"

namespace {
struct ScanKey {
  SDL_Keycode keycode;
  std::uint8_t scanCode;
};

// The PC's scan codes of the keys without a character.
// clang-format off
constexpr std::array<ScanKey, 20> scanKeys = {{
    {SDLK_UP, 72},    {SDLK_DOWN, 80},     {SDLK_LEFT, 75},   {SDLK_RIGHT, 77},
    {SDLK_HOME, 71},  {SDLK_END, 79},      {SDLK_PAGEUP, 73}, {SDLK_PAGEDOWN, 81},
    {SDLK_INSERT, 82}, {SDLK_DELETE, 83},
    {SDLK_F1, 59}, {SDLK_F2, 60}, {SDLK_F3, 61}, {SDLK_F4, 62}, {SDLK_F5, 63},
    {SDLK_F6, 64}, {SDLK_F7, 65}, {SDLK_F8, 66}, {SDLK_F9, 67}, {SDLK_F10, 68},
}};
// The keypad's editing keys, which it is while Num Lock is off; with it on they type digits.
constexpr std::array<ScanKey, 10> keypadKeys = {{
    {SDLK_KP_8, 72}, {SDLK_KP_2, 80}, {SDLK_KP_4, 75}, {SDLK_KP_6, 77}, {SDLK_KP_7, 71},
    {SDLK_KP_1, 79}, {SDLK_KP_9, 73}, {SDLK_KP_3, 81}, {SDLK_KP_0, 82}, {SDLK_KP_PERIOD, 83},
}};
// Alt+letter, a to z: the scan code of the letter's key on the PC keyboard.
constexpr std::array<std::uint8_t, 26> altLetterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a-m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n-z
};
// clang-format on
constexpr std::uint8_t f11ScanCode = 133;
constexpr std::uint8_t f12ScanCode = 134;

std::string scanKeyText(std::uint8_t scanCode) {
  std::string text(1, '\0');
  text += static_cast<char>(scanCode);
  return text;
}

std::optional<std::uint8_t> findScanCode(std::span<const ScanKey> keys, SDL_Keycode keycode) {
  for (const ScanKey& key : keys) {
    if (key.keycode == keycode) {
      return key.scanCode;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string keyTextForKeyPress(std::int32_t keycode, std::uint16_t modifiers) {
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool control = (modifiers & KMOD_CTRL) != 0;
  const bool numLock = (modifiers & KMOD_NUM) != 0;
  switch (keycode) {
    case SDLK_ESCAPE:
      return charText(27);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return charText(13);
    case SDLK_BACKSPACE:
      return charText(8);
    case SDLK_TAB:
      return charText(9);
    case SDLK_F11:
      return scanKeyText(f11ScanCode);
    case SDLK_F12:
      return scanKeyText(f12ScanCode);
    default:
      break;
  }
  if (const std::optional<std::uint8_t> scanCode = findScanCode(scanKeys, keycode)) {
    return scanKeyText(*scanCode);
  }
  if (!numLock) {
    if (const std::optional<std::uint8_t> scanCode = findScanCode(keypadKeys, keycode)) {
      return scanKeyText(*scanCode);
    }
  }
  if (keycode >= SDLK_a && keycode <= SDLK_z) {
    const auto letter = static_cast<std::size_t>(keycode - SDLK_a);
    if (alt) {
      return scanKeyText(altLetterScanCodes[letter]);
    }
    if (control) {
      return charText(static_cast<int>(letter) + 1);
    }
  }
  return {};
}

std::vector<std::string> keyTextsForTypedText(std::string_view utf8) {
  // Typed text is what a terminal would send for the same characters, so it decodes the same.
  KeyDecoder decoder;
  std::vector<std::string> keys;
  decoder.feed(utf8, keys);
  decoder.timeOut(keys);
  return keys;
}
