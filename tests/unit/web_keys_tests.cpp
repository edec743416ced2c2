#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/web_keys.h"

namespace {
// A key without a character: code 0, then the PC scan code.
std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

struct BrowserKeyCase {
  const char* label;
  BrowserKey press;
  std::string keyText;
};

TEST(WebKeys, BrowserKeysGiveTheConsolesKeyTexts) {
  const std::vector<BrowserKeyCase> cases = {
      {"Esc is 27", {"Escape"}, "\x1b"},
      {"Enter is 13", {"Enter"}, "\r"},
      {"Backspace is 8", {"Backspace"}, "\b"},
      {"Tab is 9", {"Tab"}, "\t"},
      {"Shift+Tab has a scan code", {"Tab", false, false, true}, scan(15)},
      {"cursor up", {"ArrowUp"}, scan(72)},
      {"cursor down", {"ArrowDown"}, scan(80)},
      {"cursor left", {"ArrowLeft"}, scan(75)},
      {"cursor right", {"ArrowRight"}, scan(77)},
      {"Home", {"Home"}, scan(71)},
      {"End", {"End"}, scan(79)},
      {"Page Up", {"PageUp"}, scan(73)},
      {"Page Down", {"PageDown"}, scan(81)},
      {"Insert", {"Insert"}, scan(82)},
      {"Delete", {"Delete"}, scan(83)},
      {"F1", {"F1"}, scan(59)},
      {"F10", {"F10"}, scan(68)},
      {"F11 stands apart", {"F11"}, scan(133)},
      {"F12 stands apart", {"F12"}, scan(134)},
      {"a letter", {"y"}, "y"},
      {"a capital with Shift", {"Y", false, false, true}, "Y"},
      {"Space", {" "}, " "},
      {"é is 130 from any keyboard", {"\xc3\xa9"}, "\x82"},
      {"É is 144", {"\xc3\x89"}, "\x90"},
      {"the pound sign", {"\xc2\xa3"}, "\x9c"},
      {"the house symbol is 127", {"\xe2\x8c\x82"}, "\x7f"},
      {"Ctrl+c is 3", {"c", true}, "\x03"},
      {"Ctrl+Shift+C is 3 too", {"C", true, false, true}, "\x03"},
      {"Alt+x has the scan code of X's key", {"x", false, true}, scan(45)},
      {"Alt+Ctrl+letter is Alt+letter", {"q", true, true}, scan(16)},
      {"AltGr's character is typed", {"@", true, true}, "@"},
      {"Alt+digit has the top row's code", {"7", false, true}, scan(126)},
      {"Alt with another character types it", {"+", false, true}, "+"},
      {"a character the code page lacks", {"\xe2\x82\xac"}, ""},
      {"a character beyond 16 bits", {"\xf0\x9f\x98\x80"}, ""},
      {"the smiley is a control code, dropped", {"\xe2\x98\xba"}, ""},
      {"a modifier alone", {"Shift"}, ""},
      {"a dead key", {"Dead"}, ""},
      {"an unidentified key", {"Unidentified"}, ""},
      {"two characters at once", {"ab"}, ""},
      {"broken UTF-8", {"\xc3"}, ""},
      {"nothing", {""}, ""},
  };
  for (const BrowserKeyCase& c : cases) {
    EXPECT_EQ(keyTextForBrowserKey(c.press), c.keyText) << c.label;
  }
}
}  // namespace
