#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

// A console font in the PSF format of the Linux console (version 1 or 2): fixed-size bitmaps and,
// usually, a table saying which Unicode characters each glyph shows.
struct PsfFont {
  int width = 0;
  int height = 0;
  std::size_t glyphCount = 0;
  // Each glyph is `height` rows of (width + 7) / 8 bytes, the leftmost pixel in the top bit.
  std::size_t bytesPerRow = 0;
  std::vector<std::uint8_t> bitmaps;
  bool hasUnicodeTable = false;
  // The first glyph listed for each single character; sequences (a letter and its combining
  // marks) are not kept, the clock has no use for them.
  std::unordered_map<char32_t, std::size_t> glyphOf;

  std::optional<std::size_t> glyphFor(char32_t character) const;
  bool pixelSet(std::size_t glyph, int x, int y) const;
};

// Reads an uncompressed PSF1 or PSF2 font. Anything malformed (a bad magic number, a truncated
// header, glyph data or table, a glyph count or size past reason, bad UTF-8 in the table) gives
// no font and says why in `error`.
std::optional<PsfFont> parsePsfFont(std::span<const std::uint8_t> bytes, std::string& error);

// Inflates gzip data, as the console fonts are shipped; refuses output past `limit` bytes.
bool gunzip(std::span<const std::uint8_t> compressed, std::vector<std::uint8_t>& out,
            std::string& error, std::size_t limit = 8u << 20);

// Reads a font file, inflating it first when it is gzip data. Only a regular file (or a link to
// one) is read; anything else, a named pipe or a device, is refused at once, never waited on.
// `error` names the file quoted for a message, so no byte of its name can drive the terminal.
std::optional<PsfFont> loadPsfFontFile(const std::string& path, std::string& error);
