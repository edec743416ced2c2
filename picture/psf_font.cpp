#include "picture/psf_font.h"

// A PSF font's bytes read: the two versions' headers, glyphs and Unicode tables.

namespace {
constexpr std::array<std::uint8_t, 2> psf1Magic = {0x36, 0x04};
constexpr std::array<std::uint8_t, 4> psf2Magic = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::size_t psf2HeaderSize = 32;

// PSF1 mode bits: 512 glyphs instead of 256; a Unicode table follows the glyphs (either bit).
constexpr std::uint8_t psf1Mode512 = 0x01;
constexpr std::uint8_t psf1ModeTable = 0x02;
constexpr std::uint8_t psf1ModeSequences = 0x04;
constexpr std::uint16_t psf1Separator = 0xFFFF;
constexpr std::uint16_t psf1StartSequence = 0xFFFE;

constexpr std::uint32_t psf2FlagTable = 0x01;
constexpr std::uint8_t psf2Separator = 0xFF;
constexpr std::uint8_t psf2StartSequence = 0xFE;

// Far beyond any real console font (which has at most a few thousand glyphs of up to 64 pixels);
// the bounds keep a damaged header from asking for gigabytes.
constexpr std::uint32_t maxGlyphs = 65536;
constexpr std::uint32_t maxGlyphSide = 256;
std::uint32_t readLe32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

bool startsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
  if (bytes.size() < magic.size()) {
    return false;
  }
  for (std::size_t i = 0; i < magic.size(); ++i) {
    if (bytes[i] != magic[i]) {
      return false;
    }
  }
  return true;
}

void addCharacter(PsfFont& font, char32_t character, std::size_t glyph) {
  font.glyphOf.emplace(character, glyph);  // the first glyph listed wins
}

// Each glyph's entry: 16-bit little-endian characters, then sequences after 0xFFFE, ended by
// 0xFFFF.
bool readPsf1Table(std::span<const std::uint8_t> table, PsfFont& font, std::string& error) {
  std::size_t at = 0;
  for (std::size_t glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequence = false;
    for (;;) {
      if (at + 2 > table.size()) {
        error = "truncated Unicode table";
        return false;
      }
      const auto value = static_cast<std::uint16_t>(table[at] | table[at + 1] << 8);
      at += 2;
      if (value == psf1Separator) {
        break;
      }
      if (value == psf1StartSequence) {
        inSequence = true;
      } else if (!inSequence) {
        addCharacter(font, value, glyph);
      }
    }
  }
  return true;
}

// Decodes one UTF-8 character of a PSF2 table; false for a malformed one.
bool readUtf8(std::span<const std::uint8_t> table, std::size_t& at, char32_t& character) {
  const std::uint8_t lead = table[at];
  int extra = 0;
  char32_t lowest = 0;
  if (lead < 0x80) {
    character = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    character = lead & 0x1Fu;
    extra = 1;
    lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    character = lead & 0x0Fu;
    extra = 2;
    lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    character = lead & 0x07u;
    extra = 3;
    lowest = 0x10000;
  } else {
    return false;
  }
  ++at;
  for (int i = 0; i < extra; ++i, ++at) {
    if (at >= table.size() || (table[at] & 0xC0) != 0x80) {
      return false;
    }
    character = character << 6 | (table[at] & 0x3Fu);
  }
  return character >= lowest && character <= 0x10FFFF &&
         !(character >= 0xD800 && character <= 0xDFFF);
}

// Each glyph's entry: UTF-8 characters, then sequences after 0xFE, ended by 0xFF.
bool readPsf2Table(std::span<const std::uint8_t> table, PsfFont& font, std::string& error) {
  std::size_t at = 0;
  for (std::size_t glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequence = false;
    for (;;) {
      if (at >= table.size()) {
        error = "truncated Unicode table";
        return false;
      }
      const std::uint8_t byte = table[at];
      if (byte == psf2Separator) {
        ++at;
        break;
      }
      if (byte == psf2StartSequence) {
        ++at;
        inSequence = true;
        continue;
      }
      char32_t character = 0;
      if (!readUtf8(table, at, character)) {
        error = "bad UTF-8 in the Unicode table";
        return false;
      }
      if (!inSequence) {
        addCharacter(font, character, glyph);
      }
    }
  }
  return true;
}

bool takeGlyphs(std::span<const std::uint8_t> bytes, std::size_t offset, PsfFont& font,
                std::string& error) {
  const std::size_t glyphBytes = font.bytesPerRow * static_cast<std::size_t>(font.height);
  const std::size_t size = glyphBytes * font.glyphCount;  // bounded above: no overflow
  if (offset > bytes.size() || bytes.size() - offset < size) {
    error = "truncated glyph data";
    return false;
  }
  font.bitmaps.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                      bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
  return true;
}

std::optional<PsfFont> parsePsf1(std::span<const std::uint8_t> bytes, std::string& error) {
  if (bytes.size() < 4) {
    error = "truncated header";
    return std::nullopt;
  }
  const std::uint8_t mode = bytes[2];
  PsfFont font;
  font.width = 8;
  font.height = bytes[3];
  font.bytesPerRow = 1;
  font.glyphCount = (mode & psf1Mode512) != 0 ? 512 : 256;
  if (font.height == 0) {
    error = "glyph height of 0";
    return std::nullopt;
  }
  if (!takeGlyphs(bytes, 4, font, error)) {
    return std::nullopt;
  }
  font.hasUnicodeTable = (mode & (psf1ModeTable | psf1ModeSequences)) != 0;
  if (font.hasUnicodeTable && !readPsf1Table(bytes.subspan(4 + font.bitmaps.size()), font, error)) {
    return std::nullopt;
  }
  return font;
}

std::optional<PsfFont> parsePsf2(std::span<const std::uint8_t> bytes, std::string& error) {
  if (bytes.size() < psf2HeaderSize) {
    error = "truncated header";
    return std::nullopt;
  }
  const std::uint32_t headerSize = readLe32(bytes, 8);
  const std::uint32_t flags = readLe32(bytes, 12);
  const std::uint32_t glyphCount = readLe32(bytes, 16);
  const std::uint32_t glyphBytes = readLe32(bytes, 20);
  const std::uint32_t height = readLe32(bytes, 24);
  const std::uint32_t width = readLe32(bytes, 28);
  if (headerSize < psf2HeaderSize || headerSize > bytes.size()) {
    error = "bad header size";
    return std::nullopt;
  }
  if (glyphCount == 0 || glyphCount > maxGlyphs) {
    error = "glyph count out of range";
    return std::nullopt;
  }
  if (width == 0 || height == 0 || width > maxGlyphSide || height > maxGlyphSide) {
    error = "glyph size out of range";
    return std::nullopt;
  }
  PsfFont font;
  font.width = static_cast<int>(width);
  font.height = static_cast<int>(height);
  font.bytesPerRow = (width + 7) / 8;
  font.glyphCount = glyphCount;
  if (glyphBytes != font.bytesPerRow * height) {
    error = "glyph byte count does not fit the glyph size";
    return std::nullopt;
  }
  if (!takeGlyphs(bytes, headerSize, font, error)) {
    return std::nullopt;
  }
  font.hasUnicodeTable = (flags & psf2FlagTable) != 0;
  if (font.hasUnicodeTable &&
      !readPsf2Table(bytes.subspan(headerSize + font.bitmaps.size()), font, error)) {
    return std::nullopt;
  }
  return font;
}

}  // namespace

std::optional<std::size_t> PsfFont::glyphFor(char32_t character) const {
  const auto found = glyphOf.find(character);
  if (found == glyphOf.end()) {
    return std::nullopt;
  }
  return found->second;
}

bool PsfFont::pixelSet(std::size_t glyph, int x, int y) const {
  const std::size_t at =
      (glyph * static_cast<std::size_t>(height) + static_cast<std::size_t>(y)) * bytesPerRow +
      static_cast<std::size_t>(x / 8);
  return (bitmaps[at] & (0x80 >> (x % 8))) != 0;
}

std::optional<PsfFont> parsePsfFont(std::span<const std::uint8_t> bytes, std::string& error) {
  if (startsWith(bytes, psf2Magic)) {
    return parsePsf2(bytes, error);
  }
  if (startsWith(bytes, psf1Magic)) {
    return parsePsf1(bytes, error);
  }
  error = "not a PSF font (bad magic number)";
  return std::nullopt;
}
