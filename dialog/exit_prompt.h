#pragma once

#include <string_view>

#include "services/speaker_clock.h"
#include "services/text_console.h"

// The hidden key that shows the credit while the question is asked: é in code page 437.
inline constexpr unsigned char creditKey = 130;

// What a key text read while the question shows does.
enum class ExitAnswer { stay, farewell, decline, credit };
ExitAnswer classifyAnswer(std::string_view keyText);

// Asks "Are you sure? " and waits for an answer. Returns on n, N and after the credit; ends the
// program on y and Y.
void runExitPrompt(TextConsole& console, SpeakerClock& clock);

// The author's name and address over the question, for 3 seconds.
void showCreditLine(TextConsole& console, SpeakerClock& clock);
