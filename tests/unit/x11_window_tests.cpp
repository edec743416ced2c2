#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "window/x11_window.h"

// XSCREENSAVER_WINDOW as the daemons write it (hexadecimal after 0x) or in decimal, and nothing
// else: no sign, blank, other base or trailing text, and not the id 0, which is no window.
TEST(X11Window, ScreensaverWindowIdsAreReadStrictly) {
  struct Case {
    std::string text;
    std::optional<unsigned long> id;
  };
  const std::vector<Case> cases = {
      {"0x600008", 0x600008},      {"0X1A0000F", 0x1A0000F},      {"0xabcdef", 0xABCDEF},
      {"6291464", 6291464},        {"0xFFFFFFFF", 0xFFFFFFFF},    {"4294967295", 4294967295},
      {"", std::nullopt},          {"0", std::nullopt},           {"0x0", std::nullopt},
      {"0x", std::nullopt},        {"x600008", std::nullopt},     {"0x600008 ", std::nullopt},
      {" 0x600008", std::nullopt}, {"+42", std::nullopt},         {"-42", std::nullopt},
      {"0x-42", std::nullopt},     {"0x+42", std::nullopt},       {"12z", std::nullopt},
      {"0x12g", std::nullopt},     {"0x100000000", std::nullopt}, {"4294967296", std::nullopt},
      {"0b101", std::nullopt},     {"42\n", std::nullopt},        {"window", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    EXPECT_EQ(parseWindowId(c.text), c.id);
  }
}
