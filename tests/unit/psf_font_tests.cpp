#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture/cell_glyphs.h"
#include "picture/psf_font.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

void appendLe32(Bytes& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void appendText(Bytes& bytes, std::string_view text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// clang-format off
// An A in the VGA style, a chequered block and a boxed question mark for the replacement mark.
constexpr CellGlyph letterA = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                               0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
constexpr CellGlyph chequer = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55,
                               0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
constexpr CellGlyph boxedQuery = {0x00, 0xFE, 0x82, 0xBA, 0x8A, 0x92, 0x92, 0x82,
                                  0x92, 0x82, 0xFE, 0x00, 0x00, 0x00, 0x00, 0x00};
// clang-format on
constexpr CellGlyph blank{};
// The lines through the cell's middle: across on row 7, upright in x 3 and 4.
// clang-format off
constexpr CellGlyph across  = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF,
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr CellGlyph upright = {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18,
                           0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
constexpr CellGlyph downRight = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F,
                             0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
constexpr CellGlyph downLeft  = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8,
                             0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
constexpr CellGlyph upRight   = {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x1F,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr CellGlyph upLeft    = {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0xF8,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr CellGlyph full = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// clang-format on

// Three 8x16 glyphs with a table: A (and, as a sequence, A with a combining acute), the full
// block and the light shade sharing the chequer, and the replacement mark.
Bytes psf2Fixture() {
  Bytes bytes = {0x72, 0xB5, 0x4A, 0x86};
  appendLe32(bytes, 0);   // version
  appendLe32(bytes, 32);  // header size
  appendLe32(bytes, 1);   // flags: has a Unicode table
  appendLe32(bytes, 3);   // glyphs
  appendLe32(bytes, 16);  // bytes per glyph
  appendLe32(bytes, 16);  // height
  appendLe32(bytes, 8);   // width
  for (const CellGlyph& glyph : {letterA, chequer, boxedQuery}) {
    bytes.insert(bytes.end(), glyph.begin(), glyph.end());
  }
  appendText(bytes,
             "A\xFE"
             "A\xCC\x81\xFF");                        // A; sequence A + U+0301
  appendText(bytes, "\xE2\x96\x88\xE2\x96\x91\xFF");  // U+2588 █, U+2591 ░
  appendText(bytes, "\xEF\xBF\xBD\xFF");              // U+FFFD
  return bytes;
}

// 256 glyphs (or 512) of 16 rows; glyph 65 is the A and glyph 130 the chequer; the table says
// glyph 65 is U+0041, glyph 130 is U+00E9 é and U+00C9 É, glyph 1 is U+263A ☺ with a sequence.
Bytes psf1Fixture(std::uint8_t mode = 0x02, std::uint8_t height = 16) {
  const std::size_t glyphs = (mode & 1) != 0 ? 512 : 256;
  Bytes bytes = {0x36, 0x04, mode, height};
  for (std::size_t glyph = 0; glyph < glyphs; ++glyph) {
    for (std::size_t row = 0; row < height; ++row) {
      const CellGlyph& shape = glyph == 65 ? letterA : glyph == 130 ? chequer : blank;
      bytes.push_back(row < shape.size() ? shape[row] : 0);
    }
  }
  if ((mode & 0x06) == 0) {
    return bytes;
  }
  auto entry = [&bytes](std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  };
  for (std::size_t glyph = 0; glyph < glyphs; ++glyph) {
    if (glyph == 65) {
      entry(0x0041);
    } else if (glyph == 130) {
      entry(0x00E9);
      entry(0x00C9);
    } else if (glyph == 1) {
      entry(0x263A);
      entry(0xFFFE);
      entry(0x0041);
      entry(0x0308);
    }
    entry(0xFFFF);
  }
  return bytes;
}

std::optional<PsfFont> parse(const Bytes& bytes) {
  std::string error;
  std::optional<PsfFont> font = parsePsfFont(bytes, error);
  EXPECT_TRUE(font.has_value()) << error;
  return font;
}

Bytes gzipped(const Bytes& plain) {
  z_stream stream{};
  EXPECT_EQ(
      deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
      Z_OK);
  Bytes out(deflateBound(&stream, static_cast<uLong>(plain.size())) + 32);
  stream.next_in = const_cast<Bytef*>(plain.data());
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

Bytes withLe32(Bytes bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  return bytes;
}

Bytes cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

std::string hexRows(const CellGlyph& glyph) {
  std::string text;
  for (const std::uint8_t row : glyph) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x ", row);
    text += hex;
  }
  return text;
}
}  // namespace

TEST(PsfFont, ReadsVersion2WithItsUnicodeTable) {
  const std::optional<PsfFont> font = parse(psf2Fixture());
  ASSERT_TRUE(font);
  EXPECT_EQ(font->width, 8);
  EXPECT_EQ(font->height, 16);
  EXPECT_EQ(font->glyphCount, 3u);
  EXPECT_TRUE(font->hasUnicodeTable);
  EXPECT_EQ(font->glyphFor(U'A'), 0u);
  EXPECT_EQ(font->glyphFor(U'█'), 1u);
  EXPECT_EQ(font->glyphFor(U'░'), 1u);
  EXPECT_EQ(font->glyphFor(U'\uFFFD'), 2u);
  EXPECT_EQ(font->glyphFor(U'B'), std::nullopt);
  EXPECT_EQ(font->glyphFor(U'\u0301'), std::nullopt) << "a sequence's mark is no character";
  // The A's apex (row 2, x 3) and the row across it (row 7, x 0 to 6).
  EXPECT_TRUE(font->pixelSet(0, 3, 2));
  EXPECT_FALSE(font->pixelSet(0, 2, 2));
  EXPECT_TRUE(font->pixelSet(0, 0, 7));
  EXPECT_FALSE(font->pixelSet(0, 7, 7));
}

TEST(PsfFont, ReadsVersion1WithItsUnicodeTable) {
  const std::optional<PsfFont> font = parse(psf1Fixture());
  ASSERT_TRUE(font);
  EXPECT_EQ(font->width, 8);
  EXPECT_EQ(font->height, 16);
  EXPECT_EQ(font->glyphCount, 256u);
  EXPECT_EQ(font->glyphFor(U'A'), 65u);
  EXPECT_EQ(font->glyphFor(U'é'), 130u);
  EXPECT_EQ(font->glyphFor(U'É'), 130u);
  EXPECT_EQ(font->glyphFor(U'☺'), 1u);
  EXPECT_EQ(font->glyphFor(U'\u0308'), std::nullopt) << "a sequence's mark is no character";
  EXPECT_TRUE(font->pixelSet(130, 0, 0));
  EXPECT_FALSE(font->pixelSet(130, 1, 0));

  const std::optional<PsfFont> wide = parse(psf1Fixture(0x03));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->glyphCount, 512u);
  EXPECT_EQ(wide->glyphFor(U'é'), 130u);

  const std::optional<PsfFont> plain = parse(psf1Fixture(0x00));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->hasUnicodeTable);
  EXPECT_TRUE(plain->glyphOf.empty());
}

TEST(PsfFont, RefusesMalformedFonts) {
  const Bytes psf2 = psf2Fixture();
  const Bytes psf1 = psf1Fixture();
  struct Case {
    const char* label;
    Bytes bytes;
    std::string error;
  };
  Bytes badUtf8 = psf2;
  badUtf8[32 + 3 * 16] = 0xC3;  // the A's entry now starts with a lead byte and no follower
  badUtf8[32 + 3 * 16 + 1] = 0x28;
  const std::vector<Case> cases = {
      {"empty", {}, "not a PSF font (bad magic number)"},
      {"bad magic", {'P', 'K', 3, 4, 0, 0, 0, 0}, "not a PSF font (bad magic number)"},
      {"half a PSF2 magic", {0x72, 0xB5}, "not a PSF font (bad magic number)"},
      {"PSF2 header cut short", cut(psf2, 20), "truncated header"},
      {"PSF1 header cut short", cut(psf1, 3), "truncated header"},
      {"glyph count past reason", withLe32(psf2, 16, 0xFFFFFFFF), "glyph count out of range"},
      {"no glyphs", withLe32(psf2, 16, 0), "glyph count out of range"},
      {"more glyphs than data", withLe32(psf2, 16, 1000), "truncated glyph data"},
      {"header size past the end", withLe32(psf2, 8, 100000), "bad header size"},
      {"header size too small", withLe32(psf2, 8, 16), "bad header size"},
      {"zero width", withLe32(psf2, 28, 0), "glyph size out of range"},
      {"huge height", withLe32(psf2, 24, 0x7FFFFFFF), "glyph size out of range"},
      {"glyph bytes not the size", withLe32(psf2, 20, 15),
       "glyph byte count does not fit the glyph size"},
      {"PSF2 glyphs cut short", cut(psf2, 32 + 40), "truncated glyph data"},
      {"PSF2 table cut short", cut(psf2, psf2.size() - 1), "truncated Unicode table"},
      {"PSF2 table with bad UTF-8", badUtf8, "bad UTF-8 in the Unicode table"},
      {"PSF1 glyphs cut short", cut(psf1, 4 + 100), "truncated glyph data"},
      {"PSF1 table cut short", cut(psf1, psf1.size() - 1), "truncated Unicode table"},
      {"PSF1 height 0", {0x36, 0x04, 0x00, 0x00}, "glyph height of 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    EXPECT_FALSE(parsePsfFont(c.bytes, error).has_value());
    EXPECT_EQ(error, c.error);
  }
}

TEST(PsfFont, EveryTruncationIsAnErrorNotACrash) {
  for (const Bytes& whole : {psf2Fixture(), psf1Fixture()}) {
    for (std::size_t size = 0; size < whole.size(); ++size) {
      SCOPED_TRACE("first " + std::to_string(size) + " of " + std::to_string(whole.size()));
      std::string error;
      EXPECT_FALSE(parsePsfFont(cut(whole, size), error).has_value());
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(PsfFont, InflatesGzipAndRefusesBrokenStreams) {
  const Bytes plain = psf2Fixture();
  const Bytes packed = gzipped(plain);
  Bytes out;
  std::string error;
  ASSERT_TRUE(gunzip(packed, out, error)) << error;
  EXPECT_EQ(out, plain);

  struct Case {
    const char* label;
    Bytes bytes;
    std::size_t limit;
    std::string error;
  };
  Bytes flipped = packed;
  flipped[flipped.size() / 2] ^= 0xFF;
  Bytes badCheck = packed;
  badCheck[badCheck.size() - 6] ^= 0x01;  // the CRC of the inflated data
  const std::vector<Case> cases = {
      {"cut short", cut(packed, packed.size() / 2), 1 << 20, "truncated gzip data"},
      {"not gzip", plain, 1 << 20, "corrupt gzip data"},
      {"damaged in the middle", flipped, 1 << 20, "corrupt gzip data"},
      {"wrong checksum", badCheck, 1 << 20, "corrupt gzip data"},
      {"inflates past the limit", packed, 64, "gzip data inflates past the size limit"},
      {"empty", {}, 1 << 20, "truncated gzip data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string caseError;
    EXPECT_FALSE(gunzip(c.bytes, out, caseError, c.limit));
    EXPECT_EQ(caseError, c.error);
  }
}

TEST(PsfFont, LoadsAGzippedFile) {
  char path[] = "/tmp/blockclock-font-XXXXXX";
  const int descriptor = mkstemp(path);
  ASSERT_GE(descriptor, 0);
  const Bytes packed = gzipped(psf2Fixture());
  ASSERT_EQ(write(descriptor, packed.data(), packed.size()), static_cast<ssize_t>(packed.size()));
  close(descriptor);
  std::string error;
  const std::optional<PsfFont> font = loadPsfFontFile(path, error);
  unlink(path);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->glyphFor(U'█'), 1u);

  EXPECT_FALSE(loadPsfFontFile("/nonexistent/font.psf.gz", error));
  EXPECT_EQ(error, "cannot open '/nonexistent/font.psf.gz': No such file or directory");
}

TEST(PsfFont, CodePageGlyphsComeFromTheFontOrAreDrawnByHand) {
  const std::optional<PsfFont> psf2 = parse(psf2Fixture());
  const std::optional<PsfFont> psf1 = parse(psf1Fixture());
  const std::optional<PsfFont> psf1Plain = parse(psf1Fixture(0x00));
  const std::optional<PsfFont> short8 = parse(psf1Fixture(0x02, 8));
  ASSERT_TRUE(psf2 && psf1 && psf1Plain && short8);
  struct Case {
    const char* label;
    const PsfFont* font;
    int code;
    CellGlyph glyph;
  };
  const std::vector<Case> cases = {
      {"the font's A", &*psf2, 65, letterA},
      {"the full block is always drawn here, not the font.s", &*psf2, 219, full},
      {"the font's light shade", &*psf2, 176, chequer},
      {"missing letter shows the replacement mark", &*psf2, 66, boxedQuery},
      {"missing line across drawn by hand", &*psf2, 196, across},
      {"missing upright line drawn by hand", &*psf2, 179, upright},
      {"missing top left corner drawn by hand", &*psf2, 218, downRight},
      {"missing top right corner drawn by hand", &*psf2, 191, downLeft},
      {"missing bottom left corner drawn by hand", &*psf2, 192, upRight},
      {"missing bottom right corner drawn by hand", &*psf2, 217, upLeft},
      {"blank", &*psf2, 32, blank},
      {"code 0 is a blank", &*psf2, 0, blank},
      {"code 255 is a blank", &*psf2, 255, blank},
      {"through the table: é is code 130", &*psf1, 130, chequer},
      {"PSF1 without replacement mark leaves a blank", &*psf1, 66, blank},
      {"PSF1 without table: code is glyph", &*psf1Plain, 130, chequer},
      {"no font: block", nullptr, 219, full},
      {"no font: line across", nullptr, 196, across},
      {"no font: corner", nullptr, 218, downRight},
      {"no font: letter blank", nullptr, 65, blank},
      {"8x8 font is not used", &*short8, 65, blank},
      {"8x8 font: block drawn by hand", &*short8, 219, full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::array<CellGlyph, 256> glyphs = cp437CellGlyphs(c.font);
    EXPECT_EQ(hexRows(glyphs[static_cast<std::size_t>(c.code)]), hexRows(c.glyph));
  }
}

// The font the window looks for first, where the system has it: its frame characters have the
// shapes that are drawn by hand for fonts without them.
TEST(PsfFont, ReadsTheSystemConsoleFont) {
  const std::string path = "/usr/share/consolefonts/Uni2-VGA16.psf.gz";
  if (access(path.c_str(), R_OK) != 0) {
    GTEST_SKIP() << path << " is not installed (package console-setup-linux)";
  }
  std::string error;
  const std::optional<PsfFont> font = loadPsfFontFile(path, error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->width, 8);
  EXPECT_EQ(font->height, 16);
  EXPECT_EQ(font->glyphCount, 512u);
  const std::array<CellGlyph, 256> glyphs = cp437CellGlyphs(&*font);
  const std::vector<std::pair<int, CellGlyph>> expected = {
      {65, letterA},    {219, full},     {196, across},  {179, upright},
      {218, downRight}, {191, downLeft}, {192, upRight}, {217, upLeft},
  };
  for (const auto& [code, glyph] : expected) {
    SCOPED_TRACE(code);
    EXPECT_EQ(hexRows(glyphs[static_cast<std::size_t>(code)]), hexRows(glyph));
  }
}

// What --font does with a file: the glyphs of an 8x16 font of either version, plain or gzip, with
// or without a table; else one line that names the file.
TEST(PsfFont, FontFilesForTheWindowAsOneTable) {
  struct Case {
    const char* label;
    Bytes bytes;
    // The A (code 65) on success; else the error after the file's name.
    std::string error;
  };
  Bytes tall = withLe32(withLe32(withLe32(psf2Fixture(), 20, 64), 24, 32), 28, 16);
  tall.resize(32 + 3 * 64, 0);
  tall[12] = 0;  // no table
  const std::vector<Case> cases = {
      {"PSF2 with a table", psf2Fixture(), ""},
      {"PSF1 with a table", psf1Fixture(), ""},
      {"PSF2 gzipped", gzipped(psf2Fixture()), ""},
      {"PSF1 gzipped", gzipped(psf1Fixture()), ""},
      {"PSF1 without a table: the PC's order", psf1Fixture(0x00), ""},
      {"truncated glyphs", cut(psf2Fixture(), 40), ": truncated glyph data"},
      {"truncated gzip", cut(gzipped(psf2Fixture()), 30), ": truncated gzip data"},
      {"wrong magic", Bytes{'P', 'K', 3, 4, 0, 0, 0, 0}, ": not a PSF font (bad magic number)"},
      {"16x32 glyphs", tall, ": the glyphs are 16x32; the clock's cells need an 8x16 font"},
      {"too big", Bytes((8u << 20) + 1, 0x36), " is too large for a console font"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    char path[] = "/tmp/blockclock-font-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(write(descriptor, c.bytes.data(), c.bytes.size()),
              static_cast<ssize_t>(c.bytes.size()));
    close(descriptor);
    std::string error;
    const std::optional<CellGlyphs> glyphs = loadCellGlyphs(path, error);
    unlink(path);
    if (c.error.empty()) {
      ASSERT_TRUE(glyphs) << error;
      EXPECT_EQ(hexRows((*glyphs)[65]), hexRows(letterA));
      EXPECT_EQ(hexRows((*glyphs)[219]), hexRows(full));
    } else {
      EXPECT_FALSE(glyphs);
      EXPECT_EQ(error, "'" + std::string(path) + "'" + c.error);
    }
  }
}
