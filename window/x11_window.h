#pragma once

#include <optional>
#include <string>
#include <string_view>

struct SDL_Window;
struct SDL_SysWMmsg;

// What SDL leaves undone on X11, done with a few calls of the X libraries that SDL itself loaded
// for its X11 driver (none of them is linked).
//
// An X screensaver daemon gives the program it starts (a "hack") a window to draw into: its id
// is in the environment, XSCREENSAVER_WINDOW, or the hack draws into the root window. SDL draws
// into a window it did not make, but neither checks that the window is there (Xlib would end the
// program with a report of its own) nor asks to hear of its changes.

// A window id as XSCREENSAVER_WINDOW gives it: decimal digits, or hexadecimal ones after "0x"
// (or "0X"), nothing else, and not 0, which is no window; nothing when the text is not that.
std::optional<unsigned long> parseWindowId(std::string_view text);

// After SDL's video has started on X11: the window to draw into, once the X server has said it
// is there and has pixels to draw on; else nothing, and `error` says why in one line.
std::optional<unsigned long> findSaverWindow(std::string& error);

// Asks the X server to tell SDL of the window's changes of size and of what needs drawing
// again, as it does for its own windows; false when the window is not on X11.
bool followWindowChanges(SDL_Window* window);

// Whether a window manager places the window: one that follows the desktop's conventions (EWMH)
// names a window of its own on the root window, and that window names itself; one that ended
// leaves the first behind. Such a manager carries out a request for full screen and gives the
// window back afterwards where it stood and at its size. An X server without one (a kiosk) does
// neither. Off X11 the compositor places the windows: true.
bool windowManagerRuns(SDL_Window* window);

// Whether an X event that SDL passed on (SDL_SYSWMEVENT) says that the window was destroyed.
bool tellsOfDestroyedWindow(const SDL_SysWMmsg& message, SDL_Window* window);

// SDL holds off the X server's screensaver by suspending it (when no screensaver answers on the
// session's D-Bus), but on being asked to let it run again it does nothing, so it would stay
// held off until the program ends. Lifts the suspension this program's connection holds; a
// no-op where it holds none.
void releaseScreenSaver(SDL_Window* window);
