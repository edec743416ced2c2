#include "window/window_keys.h"

#include <SDL.h>

#include <array>
#include <optional>
#include <span>

#include "services/cp437.h"
#include "services/pc_keyboard.h"
#include "services/text_console.h"

namespace {
struct ScanKey {
  SDL_Keycode keycode;
  std::uint8_t scanCode;
};

// The keys without a character.
// clang-format off
constexpr std::array<ScanKey, 22> scanKeys = {{
    {SDLK_UP, scanUp},         {SDLK_DOWN, scanDown},     {SDLK_LEFT, scanLeft},
    {SDLK_RIGHT, scanRight},   {SDLK_HOME, scanHome},     {SDLK_END, scanEnd},
    {SDLK_PAGEUP, scanPageUp}, {SDLK_PAGEDOWN, scanPageDown},
    {SDLK_INSERT, scanInsert}, {SDLK_DELETE, scanDelete},
    {SDLK_F1, scanF1}, {SDLK_F2, scanF2}, {SDLK_F3, scanF3}, {SDLK_F4, scanF4},
    {SDLK_F5, scanF5}, {SDLK_F6, scanF6}, {SDLK_F7, scanF7}, {SDLK_F8, scanF8},
    {SDLK_F9, scanF9}, {SDLK_F10, scanF10}, {SDLK_F11, scanF11}, {SDLK_F12, scanF12},
}};
// The keypad's editing keys, which it is while Num Lock is off; with it on they type digits.
constexpr std::array<ScanKey, 10> keypadKeys = {{
    {SDLK_KP_8, scanUp},   {SDLK_KP_2, scanDown},     {SDLK_KP_4, scanLeft},
    {SDLK_KP_6, scanRight}, {SDLK_KP_7, scanHome},    {SDLK_KP_1, scanEnd},
    {SDLK_KP_9, scanPageUp}, {SDLK_KP_3, scanPageDown},
    {SDLK_KP_0, scanInsert}, {SDLK_KP_PERIOD, scanDelete},
}};
// clang-format on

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
      return charText(escCode);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return charText(enterCode);
    case SDLK_BACKSPACE:
      return charText(backspaceCode);
    case SDLK_TAB:
      return charText(tabCode);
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
      return scanKeyText(letterScanCodes[letter]);
    }
    if (control) {
      // Ctrl+A to Ctrl+Z type the control codes 1 to 26.
      return charText(static_cast<int>(letter) + 1);
    }
  }
  return {};
}

std::vector<std::string> keyTextsForTypedText(std::string_view utf8) {
  std::vector<std::string> keys;
  for (const std::uint8_t code : typedCp437Codes(utf8)) {
    keys.push_back(charText(code));
  }
  return keys;
}
