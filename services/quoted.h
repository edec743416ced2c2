#pragma once

#include <string>
#include <string_view>

// A text from outside (an argument, a variable, a file name) in single quotes, for a message on
// the user's terminal: what could drive the terminal is shown instead of sent. Control
// characters read as \e, \a, \t ... or \xNN, bytes that are not UTF-8 as \xNN, and a backslash as
// \\, so every quoted text reads back as exactly the bytes it was.
std::string quotedForMessage(std::string_view text);
