#pragma once

#include <optional>
#include <string>
#include <string_view>

struct SDL_Window;

// The window an X screensaver daemon gives the program it starts (a "hack"): its id in the
// environment, XSCREENSAVER_WINDOW, or the root window when that is not set. SDL draws into a
// window it did not make, but neither checks that the window is there (Xlib would end the
// program with a report of its own) nor asks to hear of its changes; a few calls of Xlib, the
// one SDL has loaded, do both.

// A window id as XSCREENSAVER_WINDOW gives it: decimal digits, or hexadecimal ones after "0x"
// (or "0X"), nothing else, and not 0, which is no window; nothing when the text is not that.
std::optional<unsigned long> parseWindowId(std::string_view text);

// After SDL's video has started on X11: the window to draw into, once the X server has said it
// is there; else nothing, and `error` says why in one line.
std::optional<unsigned long> findSaverWindow(std::string& error);

// Asks the X server to tell SDL of the window's changes of size and of what needs drawing
// again, as it does for its own windows; false when the window is not on X11.
bool followWindowChanges(SDL_Window* window);
