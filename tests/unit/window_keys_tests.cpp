#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "window/window_keys.h"

namespace {
using Keys = std::vector<std::string>;

// A key without a character: code 0, then the PC scan code.
std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

std::string printable(const std::string& text) {
  std::string shown;
  for (const unsigned char byte : text) {
    shown += std::to_string(byte) + " ";
  }
  return shown;
}

struct KeyPressCase {
  const char* label;
  SDL_Keycode keycode;
  std::uint16_t modifiers;
  std::string text;
};

struct TypedCase {
  const char* label;
  std::string utf8;
  Keys keys;
};
}  // namespace

TEST(WindowKeys, KeyPressesWithoutTextBecomeKeyTexts) {
  const std::vector<KeyPressCase> cases = {
      {"Esc", SDLK_ESCAPE, KMOD_NONE, "\x1b"},
      {"Esc with Shift", SDLK_ESCAPE, KMOD_LSHIFT, "\x1b"},
      {"Enter", SDLK_RETURN, KMOD_NONE, "\r"},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, "\r"},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, "\b"},
      {"Tab", SDLK_TAB, KMOD_NONE, "\t"},
      {"Ctrl+C is an ordinary key", SDLK_c, KMOD_LCTRL, "\x03"},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, "\x01"},
      {"right Ctrl+Z", SDLK_z, KMOD_RCTRL, "\x1a"},
      {"Ctrl+Shift+C", SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, "\x03"},
      {"Up", SDLK_UP, KMOD_NONE, scan(72)},
      {"Down", SDLK_DOWN, KMOD_NONE, scan(80)},
      {"Left", SDLK_LEFT, KMOD_NONE, scan(75)},
      {"Right", SDLK_RIGHT, KMOD_NONE, scan(77)},
      {"Home", SDLK_HOME, KMOD_NONE, scan(71)},
      {"End", SDLK_END, KMOD_NONE, scan(79)},
      {"PgUp", SDLK_PAGEUP, KMOD_NONE, scan(73)},
      {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, scan(81)},
      {"Ins", SDLK_INSERT, KMOD_NONE, scan(82)},
      {"Del", SDLK_DELETE, KMOD_NONE, scan(83)},
      {"F1", SDLK_F1, KMOD_NONE, scan(59)},
      {"F5", SDLK_F5, KMOD_NONE, scan(63)},
      {"F10", SDLK_F10, KMOD_NONE, scan(68)},
      {"F11", SDLK_F11, KMOD_NONE, scan(133)},
      {"F12", SDLK_F12, KMOD_NONE, scan(134)},
      {"Alt+Q", SDLK_q, KMOD_LALT, scan(16)},
      {"Alt+P", SDLK_p, KMOD_LALT, scan(25)},
      {"Alt+A", SDLK_a, KMOD_LALT, scan(30)},
      {"Alt+L", SDLK_l, KMOD_LALT, scan(38)},
      {"Alt+Z", SDLK_z, KMOD_LALT, scan(44)},
      {"Alt+M", SDLK_m, KMOD_LALT, scan(50)},
      {"right Alt+X", SDLK_x, KMOD_RALT, scan(45)},
      {"Alt+Shift+E", SDLK_e, KMOD_LALT | KMOD_LSHIFT, scan(18)},
      {"keypad 8 without Num Lock is Up", SDLK_KP_8, KMOD_NONE, scan(72)},
      {"keypad 7 without Num Lock is Home", SDLK_KP_7, KMOD_NONE, scan(71)},
      {"keypad point without Num Lock is Del", SDLK_KP_PERIOD, KMOD_NONE, scan(83)},
      {"keypad 8 with Num Lock types its digit", SDLK_KP_8, KMOD_NUM, ""},
      {"a letter types its text", SDLK_a, KMOD_NONE, ""},
      {"a capital types its text", SDLK_a, KMOD_LSHIFT, ""},
      {"a digit types its text", SDLK_1, KMOD_NONE, ""},
      {"space types its text", SDLK_SPACE, KMOD_NONE, ""},
      {"Ctrl+digit is nothing", SDLK_1, KMOD_LCTRL, ""},
      {"Shift alone is nothing", SDLK_LSHIFT, KMOD_LSHIFT, ""},
  };
  for (const KeyPressCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(printable(keyTextForKeyPress(c.keycode, c.modifiers)), printable(c.text));
  }
}

TEST(WindowKeys, TypedTextBecomesCodePageKeys) {
  const std::vector<TypedCase> cases = {
      {"letters", "aZ", {"a", "Z"}},
      {"digits and punctuation", "1 ~", {"1", " ", "~"}},
      {"é is the credit key 130", "\xC3\xA9", {"\x82"}},
      {"Ä is 142", "\xC3\x84", {"\x8E"}},
      {"letter then accented", "y\xC3\xA9", {"y", "\x82"}},
      {"full block is 219", "\xE2\x96\x88", {"\xDB"}},
      {"no-break space is 255", "\xC2\xA0", {"\xFF"}},
      {"house symbol is 127", "\xE2\x8C\x82", {"\x7F"}},
      {"euro sign is not in the code page", "\xE2\x82\xAC", {}},
      {"smiley would be code 1: dropped", "\xE2\x98\xBA", {}},
      {"arrow would be code 24: dropped", "\xE2\x86\x91", {}},
      {"CJK dropped, ASCII kept", "\xE6\x97\xA5x", {"x"}},
      {"a cut-off character is dropped", "\xC3", {}},
      {"a stray continuation byte is dropped", "\xA9q", {"q"}},
      {"an overlong form is dropped", "\xC0\xAF", {}},
      {"empty", "", {}},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(keyTextsForTypedText(c.utf8), c.keys);
  }
}
