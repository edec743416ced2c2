// Writes the program's icon, the clock's own big 12 as the window shows it, into a folder:
// blockclock.svg and blockclock-48.png, -128.png and -256.png for the desktop, and -192.png and
// -512.png for the web page's manifest.
//   make_icon data/icons
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "display/glyphs.h"
#include "picture/clock_icon.h"

namespace {
constexpr int iconColour = 11;  // light cyan, the hour's colour on the face

void appendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += static_cast<char>((value >> shift) & 0xFF);
  }
}

void appendChunk(std::string& out, const char* type, const std::string& data) {
  appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type) + data;
  out += typed;
  appendBigEndian(out,
                  static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                   static_cast<uInt>(typed.size()))));
}

// An 8-bit RGB PNG, each row unfiltered.
std::string png(const Picture& picture) {
  std::string raw;
  for (int y = 0; y < picture.height; ++y) {
    raw += '\0';
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t pixel = picture.at(x, y);
      raw += static_cast<char>(pixel >> 16 & 0xFF);
      raw += static_cast<char>(pixel >> 8 & 0xFF);
      raw += static_cast<char>(pixel & 0xFF);
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
            reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);
  std::string header;
  appendBigEndian(header, static_cast<std::uint32_t>(picture.width));
  appendBigEndian(header, static_cast<std::uint32_t>(picture.height));
  header += std::string{8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, no filter, no interlace
  std::string out = "\x89PNG\r\n\x1a\n";
  appendChunk(out, "IHDR", header);
  appendChunk(out, "IDAT", packed);
  appendChunk(out, "IEND", "");
  return out;
}

// The same picture as rectangles: each run of one colour in a row, carried down over the rows
// below that repeat it.
std::string svg(const Picture& picture) {
  struct Run {
    int x, width, top, height;
    std::uint32_t colour;
  };
  std::vector<Run> done;
  std::vector<Run> open;
  for (int y = 0; y <= picture.height; ++y) {
    std::vector<Run> row;
    for (int x = 0; y < picture.height && x < picture.width;) {
      int end = x + 1;
      while (end < picture.width && picture.at(end, y) == picture.at(x, y)) {
        ++end;
      }
      if (picture.at(x, y) != 0) {
        row.push_back(Run{x, end - x, y, 1, picture.at(x, y)});
      }
      x = end;
    }
    for (const Run& run : open) {
      bool continued = false;
      for (Run& next : row) {
        if (next.x == run.x && next.width == run.width && next.colour == run.colour) {
          next.top = run.top;
          next.height = run.height + 1;
          continued = true;
        }
      }
      if (!continued) {
        done.push_back(run);
      }
    }
    open = row;
  }
  char line[200];
  std::snprintf(
      line, sizeof line,
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %d %d\" "
      "shape-rendering=\"crispEdges\">\n<rect width=\"%d\" height=\"%d\" fill=\"#000\"/>\n",
      picture.width, picture.height, picture.width, picture.height);
  std::string out = line;
  for (const Run& run : done) {
    std::snprintf(line, sizeof line,
                  "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%06X\"/>\n", run.x,
                  run.top, run.width, run.height, run.colour);
    out += line;
  }
  return out + "</svg>\n";
}

bool writeFile(const std::string& path, const std::string& data) {
  std::ofstream file(path, std::ios::binary);
  file << data;
  return static_cast<bool>(file);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const BigGlyph* twelve = findHourGlyph(12);
  bool written =
      writeFile(folder + "/blockclock.svg", svg(renderIcon(twelve->rows, iconColour, 256)));
  for (const int size : {48, 128, 192, 256, 512}) {
    written = written && writeFile(folder + "/blockclock-" + std::to_string(size) + ".png",
                                   png(renderIcon(twelve->rows, iconColour, size)));
  }
  if (!written) {
    std::fprintf(stderr, "make_icon: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
