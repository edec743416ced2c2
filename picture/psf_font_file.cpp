#include "picture/psf_font.h"

// A font file read from disk: looked at before it is opened, read whole within a bound, and
// inflated when it is gzip data, as the console fonts are shipped.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "services/quoted.h"

namespace {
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
}  // namespace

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
