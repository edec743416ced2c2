#pragma once

#include <cstddef>
#include <string>

// What became of reading a small text file of the user's (a config file).
enum class SmallFileRead { read, missing, refused };

// Reads the whole file at `path` into `text` when it is a regular file of at most `largest` bytes.
// Nothing there (no such file, or a part of the path that is no folder) is `missing`; a folder, a
// pipe, a device or a socket, a file that cannot be read and one too large are `refused`, with the
// reason in `error` (without the path). A pipe or a device is never opened, so nothing waits on
// one, and nothing is done to it.
SmallFileRead readSmallFile(const std::string& path, std::size_t largest, std::string& text,
                            std::string& error);
