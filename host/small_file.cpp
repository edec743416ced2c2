#include "host/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {
// Why a file of this type is not read; empty for a regular file.
std::string notRegular(mode_t mode) {
  if (S_ISREG(mode)) {
    return {};
  }
  if (S_ISDIR(mode)) {
    return "is a directory, not a file";
  }
  if (S_ISFIFO(mode)) {
    return "is a pipe, not a file";
  }
  return "is not a regular file";
}

std::string tooLarge(std::size_t largest) {
  return "is larger than a config file can be (at most " + std::to_string(largest / 1024) + " KiB)";
}
}  // namespace

SmallFileRead readSmallFile(const std::string& path, std::size_t largest, std::string& text,
                            std::string& error) {
  // The name is looked at first, so that no pipe or device is opened at all, and the open file
  // once more, since the name may have been replaced in between: without blocking, a pipe put
  // there meanwhile opens at once and is refused in turn.
  struct stat named {};
  if (stat(path.c_str(), &named) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return SmallFileRead::missing;
    }
    error = std::strerror(errno);
    return SmallFileRead::refused;
  }
  if (error = notRegular(named.st_mode); !error.empty()) {
    return SmallFileRead::refused;
  }
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file < 0) {
    error = std::strerror(errno);
    return errno == ENOENT ? SmallFileRead::missing : SmallFileRead::refused;
  }
  struct stat opened {};
  if (fstat(file, &opened) != 0) {
    error = std::strerror(errno);
  } else {
    error = notRegular(opened.st_mode);
  }
  if (error.empty() && static_cast<unsigned long long>(opened.st_size) > largest) {
    error = tooLarge(largest);
  }
  text.clear();
  // Read to its end, which may have moved since fstat: never more than one byte past the largest.
  std::array<char, 4096> buffer{};
  while (error.empty()) {
    const ssize_t got = read(file, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      error = std::strerror(errno);
    } else if (got == 0) {
      break;
    } else if (text.size() + static_cast<std::size_t>(got) > largest) {
      error = tooLarge(largest);
    } else {
      text.append(buffer.data(), static_cast<std::size_t>(got));
    }
  }
  close(file);
  return error.empty() ? SmallFileRead::read : SmallFileRead::refused;
}
