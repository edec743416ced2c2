#include "picture/psf_font.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "services/quoted.h"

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
constexpr std::size_t maxFileSize = 8u << 20;

constexpr std::uint8_t gzipMagic0 = 0x1F;
constexpr std::uint8_t gzipMagic1 = 0x8B;

// What a path that is not a regular file names, for the message that refuses it.
const char* fileKind(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "a directory";
  }
  if (S_ISFIFO(mode)) {
    return "a named pipe";
  }
  if (S_ISCHR(mode)) {
    return "a character device";
  }
  if (S_ISBLK(mode)) {
    return "a block device";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  return "not a regular file";
}

// A descriptor closed when it goes out of scope.
struct OpenFile {
  explicit OpenFile(int opened) : descriptor(opened) {}
  ~OpenFile() {
    if (descriptor >= 0) {
      close(descriptor);
    }
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  const int descriptor;
};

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

bool gunzip(std::span<const std::uint8_t> compressed, std::vector<std::uint8_t>& out,
            std::string& error, std::size_t limit) {
  out.clear();
  z_stream stream{};
  // 16 + the largest window: gzip framing only, as the fonts come.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    error = "cannot start inflating";
    return false;
  }
  // zlib's interface is not const-correct; it only reads the input.
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::array<std::uint8_t, 16384> chunk{};
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) {
      error = result == Z_BUF_ERROR ? "truncated gzip data" : "corrupt gzip data";
      inflateEnd(&stream);
      return false;
    }
    const std::size_t produced = chunk.size() - stream.avail_out;
    if (out.size() + produced > limit) {
      error = "gzip data inflates past the size limit";
      inflateEnd(&stream);
      return false;
    }
    out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(produced));
  }
  inflateEnd(&stream);
  return true;
}

std::optional<PsfFont> loadPsfFontFile(const std::string& path, std::string& error) {
  const std::string shown = quotedForMessage(path);
  // Only a regular file is read: a named pipe would wait for a writer, or for a silent writer's
  // data, for ever, and a device gives endless bytes or none. The path is looked at before it is
  // opened, so that a device named is not opened (opening some does something: a tape rewinds), and
  // the open file once more, since the path may have been replaced in between. Without blocking,
  // a named pipe put there meanwhile opens at once and is refused in turn.
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    error = "cannot open " + shown + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "cannot use " + shown + " as a font: it is " + fileKind(status.st_mode);
    return std::nullopt;
  }
  const OpenFile file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.descriptor < 0) {
    error = "cannot open " + shown + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (fstat(file.descriptor, &status) != 0) {
    error = "cannot read " + shown + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "cannot use " + shown + " as a font: it is " + fileKind(status.st_mode);
    return std::nullopt;
  }
  if (status.st_size > static_cast<off_t>(maxFileSize)) {
    error = shown + " is too large for a console font";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 16384> chunk{};
  for (;;) {
    const ssize_t count = read(file.descriptor, chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      error = "cannot read " + shown + ": " + std::strerror(errno);
      return std::nullopt;
    }
    if (count == 0) {
      break;
    }
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
    // The file may have grown since it was looked at.
    if (bytes.size() > maxFileSize) {
      error = shown + " is too large for a console font";
      return std::nullopt;
    }
  }
  if (bytes.size() >= 2 && bytes[0] == gzipMagic0 && bytes[1] == gzipMagic1) {
    std::vector<std::uint8_t> inflated;
    if (!gunzip(bytes, inflated, error)) {
      error = shown + ": " + error;
      return std::nullopt;
    }
    bytes = std::move(inflated);
  }
  std::optional<PsfFont> font = parsePsfFont(bytes, error);
  if (!font) {
    error = shown + ": " + error;
  }
  return font;
}
