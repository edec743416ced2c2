#pragma once

#include <string>

#include "services/text_console.h"

// A tap on the page, as the key a keyboard would have given for it. While the exit question
// shows, a tap on or around its "Yes" (a finger's target, as large on a phone as on "No") is "y"
// and a tap anywhere else "n"; at any other time a tap is Esc,
// which asks the question (and, like any key, cuts a pause short), except that with a count on
// the face (`counting`) a tap on the big digits' rows is Space, which pauses the count or lets it
// go on. Which of these it is follows from what the console shows, so the logic never learns of
// fingers. (row, column) is the cell under the tap, counted from 1; 0 for a tap beside the
// picture.
std::string keyTextForTap(const TextConsole& console, int row, int column, bool counting = false);
