#pragma once

#include <functional>

// Ends the program with "Illegal function call" for an argument out of range. The screen is
// given back first, through the emergency restore, so the message lands on the user's own screen.
[[noreturn]] void illegalFunctionCall();

// The emergency restore: how the back end that holds the screen gives it back when the program
// must end at once. It sets one when it takes the screen and clears it (nullptr) when it gives the
// screen back itself; there is one at a time.
void setEmergencyRestore(std::function<void()> restore);
