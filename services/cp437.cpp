#include "services/cp437.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {
// The character each code shows, 16 codes to a row: row n holds codes 16n to 16n+15.
// clang-format off
constexpr std::array<char32_t, 256> cp437Characters = {
  // 0x00-0x1F: the PC shows the control codes as symbols; code 0 is a blank.
  U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
  U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
  // 0x20-0x7F: ASCII, with the house symbol in place of DEL.
  U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
  U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
  U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
  U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
  U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
  U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
  // 0x80-0xFF: accented letters, currency, box drawing, blocks, Greek and mathematics.
  U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
  U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
  U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
  U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
  U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
  U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
  U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
  U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\xA0',
};
// clang-format on

constexpr char32_t replacementCharacter = U'\uFFFD';

// The lead bytes of the longer UTF-8 forms, and the range the byte after each must lie in. The
// narrower ranges refuse the overlong forms (after E0 and F0), the surrogates (after ED) and
// what is past U+10FFFF (after F4); C0, C1 and F5 to FF lead no well-formed character.
struct Utf8Lead {
  unsigned char first;
  unsigned char last;
  int continuations;
  unsigned char low;
  unsigned char high;
};
// clang-format off
constexpr std::array<Utf8Lead, 8> utf8Leads = {{
    {0xC2, 0xDF, 1, 0x80, 0xBF},
    {0xE0, 0xE0, 2, 0xA0, 0xBF},
    {0xE1, 0xEC, 2, 0x80, 0xBF},
    {0xED, 0xED, 2, 0x80, 0x9F},
    {0xEE, 0xEF, 2, 0x80, 0xBF},
    {0xF0, 0xF0, 3, 0x90, 0xBF},
    {0xF1, 0xF3, 3, 0x80, 0xBF},
    {0xF4, 0xF4, 3, 0x80, 0x8F},
}};
// clang-format on
}  // namespace

char32_t cp437ToUnicode(std::uint8_t code) { return cp437Characters[code]; }

std::optional<std::uint8_t> unicodeToCp437(char32_t character) {
  if (character >= 0x20 && character <= 0x7E) {
    return static_cast<std::uint8_t>(character);
  }
  // Code 0 also shows as a blank, but a blank is code 32, so the search starts at 1.
  for (std::size_t code = 1; code < cp437Characters.size(); ++code) {
    if (cp437Characters[code] == character) {
      return static_cast<std::uint8_t>(code);
    }
  }
  return std::nullopt;
}

std::optional<std::uint8_t> typedCp437(char32_t character) {
  const std::optional<std::uint8_t> code = unicodeToCp437(character);
  if (code && *code >= 0x20) {
    return code;
  }
  return std::nullopt;
}

std::vector<std::uint8_t> typedCp437Codes(std::string_view utf8) {
  std::vector<std::uint8_t> codes;
  Utf8Reader reader;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    Utf8Reader::Step step = reader.take(byte);
    if (step == Utf8Reader::Step::cutShort) {
      step = reader.take(byte);
    }
    if (step != Utf8Reader::Step::character) {
      continue;
    }
    if (const std::optional<std::uint8_t> code = typedCp437(reader.character())) {
      codes.push_back(*code);
    }
  }
  return codes;
}

namespace {
bool otherBlank(char32_t character) {
  return (character >= 0x2000 && character <= 0x200A) || character == 0x202F ||
         character == 0x205F || character == 0x3000;
}

bool invisibleMark(char32_t character) {
  return (character >= 0x200B && character <= 0x200F) || character == 0x2060 ||
         character == 0xFEFF || character == 0x061C;
}
}  // namespace

std::optional<std::string> cp437TextOfUtf8(std::string_view utf8) {
  std::string text;
  Utf8Reader reader;
  for (const char c : utf8) {
    const Utf8Reader::Step step = reader.take(static_cast<unsigned char>(c));
    if (step == Utf8Reader::Step::cutShort || step == Utf8Reader::Step::refused) {
      return std::nullopt;
    }
    if (step != Utf8Reader::Step::character) {
      continue;
    }
    const char32_t character = reader.character();
    if (invisibleMark(character)) {
      continue;
    }
    if (otherBlank(character)) {
      text += ' ';
      continue;
    }
    const std::optional<std::uint8_t> code = typedCp437(character);
    if (!code) {
      return std::nullopt;
    }
    text += charOf(*code);
  }
  // A character the text ends in the middle of.
  if (reader.take(0x20) == Utf8Reader::Step::cutShort) {
    return std::nullopt;
  }
  return text;
}

void appendUtf8(std::string& out, char32_t character) {
  // Surrogates and values past U+10FFFF have no UTF-8 form; they show as the replacement mark.
  if ((character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF) {
    character = replacementCharacter;
  }
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (character >> 18));
    out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

Utf8Reader::Step Utf8Reader::take(unsigned char byte) {
  if (bytesLeft_ > 0) {
    if (byte < low_ || byte > high_) {
      bytesLeft_ = 0;
      return Step::cutShort;
    }
    codePoint_ = (codePoint_ << 6) | (byte & 0x3Fu);
    low_ = 0x80;
    high_ = 0xBF;
    return --bytesLeft_ > 0 ? Step::more : Step::character;
  }
  if (byte < 0x80) {
    codePoint_ = byte;
    return Step::character;
  }
  // Iterators, not a range: the web page's libc++ has no std::ranges algorithms.
  const auto lead = std::find_if(utf8Leads.begin(), utf8Leads.end(), [byte](const Utf8Lead& l) {
    return byte >= l.first && byte <= l.last;
  });
  if (lead == utf8Leads.end()) {
    // A stray continuation byte, or a lead byte that only overlong or too-large forms use.
    return Step::refused;
  }
  bytesLeft_ = lead->continuations;
  codePoint_ = byte & (0x7Fu >> (lead->continuations + 1));
  low_ = lead->low;
  high_ = lead->high;
  return Step::more;
}
