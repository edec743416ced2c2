#include "services/quoted.h"

#include <cstddef>
#include <cstdint>

namespace {
// The control characters with a letter of their own, as C writes them.
char escapeLetter(std::uint8_t byte) {
  switch (byte) {
    case 0x07:
      return 'a';
    case 0x08:
      return 'b';
    case 0x09:
      return 't';
    case 0x0a:
      return 'n';
    case 0x0b:
      return 'v';
    case 0x0c:
      return 'f';
    case 0x0d:
      return 'r';
    case 0x1b:
      return 'e';
    default:
      return '\0';
  }
}

void appendHexEscape(std::string& out, std::uint8_t byte) {
  constexpr std::string_view digits = "0123456789abcdef";
  out += "\\x";
  out += digits[byte >> 4];
  out += digits[byte & 0x0f];
}

// How many bytes the UTF-8 character at `at` takes, or 0 when the bytes there are not one.
std::size_t utf8Length(std::string_view text, std::size_t at) {
  const auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byteAt(at);
  std::size_t length = 0;
  // The second byte's range excludes overlong forms, surrogates and code points past U+10FFFF.
  std::uint8_t secondLow = 0x80;
  std::uint8_t secondHigh = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    secondLow = lead == 0xe0 ? 0xa0 : 0x80;
    secondHigh = lead == 0xed ? 0x9f : 0xbf;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    secondLow = lead == 0xf0 ? 0x90 : 0x80;
    secondHigh = lead == 0xf4 ? 0x8f : 0xbf;
  } else {
    return 0;
  }
  if (at + length > text.size() || byteAt(at + 1) < secondLow || byteAt(at + 1) > secondHigh) {
    return 0;
  }
  for (std::size_t i = at + 2; i < at + length; ++i) {
    if (byteAt(i) < 0x80 || byteAt(i) > 0xbf) {
      return 0;
    }
  }
  return length;
}
}  // namespace

std::string quotedForMessage(std::string_view text) {
  std::string out = "'";
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (byte == '\\') {
      out += "\\\\";
      ++at;
    } else if (byte < 0x20 || byte == 0x7f) {
      if (const char letter = escapeLetter(byte); letter != '\0') {
        out += '\\';
        out += letter;
      } else {
        appendHexEscape(out, byte);
      }
      ++at;
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++at;
    } else if (const std::size_t length = utf8Length(text, at);
               length != 0 && !(byte == 0xc2 && static_cast<std::uint8_t>(text[at + 1]) < 0xa0)) {
      // A whole character, unless it is one of the C1 controls U+0080 to U+009F, which some
      // terminals obey as they do Esc [.
      out.append(text.substr(at, length));
      at += length;
    } else {
      appendHexEscape(out, byte);
      ++at;
    }
  }
  out += "'";
  return out;
}
