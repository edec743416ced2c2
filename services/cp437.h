#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The characters the face is built of: the full block of the digits, the colons and the bars,
// the single box lines and corners of the rules and the strip, and the light shade that a
// terminal without colours shows for the strip's blocks the seconds have not reached.
inline constexpr std::uint8_t fullBlock = 219;       // █
inline constexpr std::uint8_t boxHorizontal = 196;   // ─
inline constexpr std::uint8_t boxVertical = 179;     // │
inline constexpr std::uint8_t boxTopLeft = 218;      // ┌
inline constexpr std::uint8_t boxTopRight = 191;     // ┐
inline constexpr std::uint8_t boxBottomLeft = 192;   // └
inline constexpr std::uint8_t boxBottomRight = 217;  // ┘
inline constexpr std::uint8_t lightShade = 176;      // ░

// A code as the character that holds it in a text the console writes.
constexpr char charOf(std::uint8_t code) { return static_cast<char>(code); }

// The Unicode character that shows a code page 437 code; codes 1 to 31 and 127 are the PC's
// symbols (☺ … ▼, ⌂), and code 0 shows as a blank.
char32_t cp437ToUnicode(std::uint8_t code);

// The code page 437 code of a Unicode character, when the code page has it.
std::optional<std::uint8_t> unicodeToCp437(char32_t character);

// The code of a typed or pasted character: nothing when the code page lacks it or keeps it only
// among the control codes below 32, where a pasted ♪ or ← would act as Enter or Esc.
std::optional<std::uint8_t> typedCp437(char32_t character);

// The codes of typed UTF-8 text, each character as typedCp437 gives it; what is not well formed
// is dropped.
std::vector<std::uint8_t> typedCp437Codes(std::string_view utf8);

// UTF-8 text (a date in the user's language, say) as the console writes it, each character as its
// code; nothing when the code page lacks one of its characters or keeps it only among the control
// codes, or when the text is not well formed, since a '?' in its place would show a wrong word.
// The other widths of blank are blanks; the invisible marks that only steer how text runs
// (U+200B to U+200F, U+2060, U+FEFF, U+061C) are left out.
std::optional<std::string> cp437TextOfUtf8(std::string_view utf8);

// Appends the UTF-8 encoding of a character.
void appendUtf8(std::string& out, char32_t character);

// Reads UTF-8 a byte at a time. What is not well formed is refused: a stray continuation byte,
// an overlong form, a surrogate, a value past U+10FFFF, a character that another byte cuts short.
class Utf8Reader {
 public:
  enum class Step {
    more,       // the character is not complete yet
    character,  // the byte completes character()
    refused,    // the byte starts no character and is dropped
    cutShort,   // the character begun is dropped; the byte is not taken, and starts afresh
  };

  Step take(unsigned char byte);
  char32_t character() const { return codePoint_; }

 private:
  char32_t codePoint_ = 0;
  int bytesLeft_ = 0;
  // The range the next continuation byte must lie in; narrower after some lead bytes, which is
  // how overlong forms, surrogates and values past U+10FFFF are refused.
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
};
