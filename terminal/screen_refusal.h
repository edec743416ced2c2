#pragma once

#include <string>

// Why curses could not set up the terminal (newterm gave nothing), in words a user can act on:
// out of file descriptors, a size curses cannot hold (from the terminal or from LINES or
// COLUMNS), or a terminal type with no description. Asked at once, while what the failed start
// holds is still held.
std::string whyCursesRefused(const char* term);
