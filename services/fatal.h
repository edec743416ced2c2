#pragma once

// Ends the program with "Illegal function call" for an argument out of range. The terminal is
// given back first, so the message lands on the user's own screen.
[[noreturn]] void illegalFunctionCall();

// The back end that owns the terminal registers how to give it back in an emergency.
void setEmergencyRestore(void (*restore)());
