#pragma once

#include <string>

// Sends a window what a window manager sends when its close button is pressed (WM_DELETE_WINDOW).
// Apart from the tests, since Xlib's macros clash with ordinary names.
bool sendWindowCloseRequest(const std::string& display, unsigned long window);
