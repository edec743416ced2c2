// placeholder
#include "dialog/exit_prompt.h"
ExitAnswer classifyAnswer(std::string_view) { return ExitAnswer::stay; }
void runExitPrompt(TextConsole&, SpeakerClock&) {}
void showCreditLine(TextConsole&, SpeakerClock&) {}
