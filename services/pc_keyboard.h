#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The PC keyboard as the console's key texts speak of it. A key that types a character is that
// code page 437 code, the control keys included; a key without a character (the cursor, editing
// and function keys, Alt with a letter or digit) is code 0, then the key's scan code. Both back
// ends turn what their device reports into these texts.

// Keys that may wait at once, as in the PC's keyboard buffer. What a back end does with more is
// its own: a terminal leaves them unread in the terminal, a window or a page drops them.
inline constexpr std::size_t keyBufferSize = 16;

// The control codes that Backspace, Tab, Enter and Esc type.
inline constexpr std::uint8_t backspaceCode = 8;
inline constexpr std::uint8_t tabCode = 9;
inline constexpr std::uint8_t enterCode = 13;
inline constexpr std::uint8_t escCode = 27;

// The scan codes of the keys without a character. F11 and F12 came after the others, so their
// codes stand apart from F1 to F10.
inline constexpr std::uint8_t scanShiftTab = 15;
inline constexpr std::uint8_t scanF1 = 59;
inline constexpr std::uint8_t scanF2 = 60;
inline constexpr std::uint8_t scanF3 = 61;
inline constexpr std::uint8_t scanF4 = 62;
inline constexpr std::uint8_t scanF5 = 63;
inline constexpr std::uint8_t scanF6 = 64;
inline constexpr std::uint8_t scanF7 = 65;
inline constexpr std::uint8_t scanF8 = 66;
inline constexpr std::uint8_t scanF9 = 67;
inline constexpr std::uint8_t scanF10 = 68;
inline constexpr std::uint8_t scanHome = 71;
inline constexpr std::uint8_t scanUp = 72;
inline constexpr std::uint8_t scanPageUp = 73;
inline constexpr std::uint8_t scanLeft = 75;
inline constexpr std::uint8_t scanRight = 77;
inline constexpr std::uint8_t scanEnd = 79;
inline constexpr std::uint8_t scanDown = 80;
inline constexpr std::uint8_t scanPageDown = 81;
inline constexpr std::uint8_t scanInsert = 82;
inline constexpr std::uint8_t scanDelete = 83;
inline constexpr std::uint8_t scanF11 = 133;
inline constexpr std::uint8_t scanF12 = 134;

// The scan code of each letter's key, a to z, which is what Alt+letter reports.
// clang-format off
inline constexpr std::array<std::uint8_t, 26> letterScanCodes = {
  // a   b   c   d   e   f   g   h   i   j   k   l   m
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
  // n   o   p   q   r   s   t   u   v   w   x   y   z
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};
// clang-format on

// Alt with a key of the top row reports the codes from 120 on, in the row's order.
inline constexpr std::string_view topRowKeys = "1234567890-=";
inline constexpr std::uint8_t scanAltTopRow = 120;

// The scan code that Alt with a character reports: a letter of either case, a digit, '-' or
// '='. Nothing for any other character; Alt with it is no key of the PC.
constexpr std::optional<std::uint8_t> altScanCode(char character) {
  if (character >= 'a' && character <= 'z') {
    return letterScanCodes[static_cast<std::size_t>(character - 'a')];
  }
  if (character >= 'A' && character <= 'Z') {
    return letterScanCodes[static_cast<std::size_t>(character - 'A')];
  }
  const std::size_t place = topRowKeys.find(character);
  if (place != std::string_view::npos) {
    return static_cast<std::uint8_t>(scanAltTopRow + place);
  }
  return std::nullopt;
}

// The key text of a key without a character: code 0, then the scan code.
inline std::string scanKeyText(std::uint8_t scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}
