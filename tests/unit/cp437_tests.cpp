#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/cp437.h"

TEST(Cp437, KnownCodesBothWays) {
  struct Pair {
    const char* label;
    std::uint8_t code;
    char32_t character;
  };
  const std::vector<Pair> pairs = {
      {"full block", 219, U'\u2588'},
      {"single horizontal line", 196, U'\u2500'},
      {"single vertical line", 179, U'\u2502'},
      {"top left corner", 218, U'\u250C'},
      {"e acute", 130, U'\u00E9'},
      {"smiling face", 1, U'\u263A'},
      {"eighth note", 13, U'\u266A'},
      {"house", 127, U'\u2302'},
      {"letter A", 65, U'A'},
      {"C cedilla", 128, U'\u00C7'},
      {"pound sign", 156, U'\u00A3'},
      {"black square", 254, U'\u25A0'},
      {"no-break space", 255, U'\u00A0'},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.label);
    EXPECT_EQ(cp437ToUnicode(p.code), p.character);
    EXPECT_EQ(unicodeToCp437(p.character), std::optional<std::uint8_t>(p.code));
  }
}

TEST(Cp437, CodeZeroShowsBlankAndBlankIsCode32) {
  EXPECT_EQ(cp437ToUnicode(0), U' ');
  EXPECT_EQ(unicodeToCp437(U' '), std::optional<std::uint8_t>(32));
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoCode) {
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), std::nullopt);  // euro sign
  EXPECT_EQ(unicodeToCp437(U'\0'), std::nullopt);
  EXPECT_EQ(unicodeToCp437(U'\x7F'), std::nullopt);
  EXPECT_EQ(unicodeToCp437(U'\U0001F600'), std::nullopt);
}

TEST(Cp437, EveryCodeRoundTrips) {
  for (int code = 1; code <= 255; ++code) {
    SCOPED_TRACE(code);
    const auto c = static_cast<std::uint8_t>(code);
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(c)), std::optional<std::uint8_t>(c));
  }
}

TEST(Cp437, AppendUtf8EncodesEachLength) {
  struct Encoding {
    const char* label;
    char32_t character;
    std::string bytes;
  };
  const std::vector<Encoding> encodings = {
      {"one byte", U'A', "A"},
      {"two bytes", U'\u00E9', "\xC3\xA9"},
      {"three bytes", U'\u2588', "\xE2\x96\x88"},
      {"four bytes", U'\U0001F600', "\xF0\x9F\x98\x80"},
      {"largest", U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
  };
  for (const Encoding& e : encodings) {
    SCOPED_TRACE(e.label);
    std::string out = "x";
    appendUtf8(out, e.character);
    EXPECT_EQ(out, "x" + e.bytes);
  }
}

TEST(Cp437, TextFromOutsideAsTheConsoleWritesIt) {
  struct Case {
    const char* label;
    std::string utf8;
    std::optional<std::string> codes;  // none where the code page cannot write it
  };
  const std::vector<Case> cases = {
      {"ASCII", "Thursday 24 December 2026", "Thursday 24 December 2026"},
      {"German", "M\xC3\xA4rz", "M\x84rz"},
      {"French",
       "d\xC3\xA9"
       "cembre",
       "d\x82"
       "cembre"},
      {"Spanish", "mi\xC3\xA9rcoles", "mi\x82rcoles"},
      {"one letter the code page lacks among those it has", "\xD0\x9C\xC3\xA4rz", std::nullopt},
      {"what the code page lacks", "\xE6\x97\xA5\xD0\x94", std::nullopt},
      {"the code page's symbols for control codes are not for text", "\xE2\x99\xAA", std::nullopt},
      {"a control code", "a\x1B[2Jb", std::nullopt},
      {"a narrow no-break space",
       "24\xE2\x80\xAF"
       "d\xC3\xA9"
       "c.",
       "24 d\x82"
       "c."},
      {"the marks that steer the direction",
       "\xE2\x80\x8F"
       "24\xE2\x80\x8E",
       "24"},
      {"a byte that is no UTF-8",
       "a\xFF"
       "b",
       std::nullopt},
      {"a character cut short", "a\xC3", std::nullopt},
      {"a character cut short inside",
       "\xE2\x82"
       "b",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(cp437TextOfUtf8(c.utf8), c.codes);
  }
}
