#include "dialog/exit_prompt.h"

#include <array>
#include <string>

#include "build_config.h"

namespace {
// The question and the credit both start here, over the frame's "Press Esc to exit".
constexpr int promptRow = 19;
constexpr int promptColumn = 2;

struct Tone {
  int frequency;  // Hz
  int ticks;      // clock ticks of 1/18.2 s
};

// frequency, ticks
constexpr std::array<Tone, 3> risingTones{{{1000, 1}, {2000, 1}, {3000, 1}}};
constexpr std::array<Tone, 3> farewellTones{{{2000, 10}, {1500, 10}, {1000, 15}}};
constexpr std::array<Tone, 3> declineTones{{{3000, 1}, {2000, 1}, {1000, 1}}};

struct TextPiece {
  std::string_view text;
  int colour;
};

// The answers' initials in light red, the rest of each answer in light cyan. The last piece ends
// the line.
constexpr std::array<TextPiece, 5> questionPieces{{
    {"Are you sure? ", 15},
    {"Y", 12},
    {"es", 11},
    {"  N", 12},
    {"o", 11},
}};

constexpr char creditKeyText[] = {static_cast<char>(creditKey), '\0'};

struct AnswerKey {
  std::string_view keyText;
  ExitAnswer answer;
};

// Whole key texts: a two-character text of a key without a character never matches, but for the
// window's close request, which answers Yes.
constexpr std::array<AnswerKey, 6> answerKeys{{
    {"y", ExitAnswer::farewell},
    {closeRequestKey, ExitAnswer::farewell},
    {"Y", ExitAnswer::farewell},
    {"n", ExitAnswer::decline},
    {"N", ExitAnswer::decline},
    {std::string_view(creditKeyText, 1), ExitAnswer::credit},
}};

void playTones(SpeakerClock& clock, const std::array<Tone, 3>& tones) {
  for (const Tone& tone : tones) {
    clock.playTone(tone.frequency, tone.ticks);
  }
}

void writeQuestion(TextConsole& console) {
  console.moveCursor(promptRow, promptColumn);
  for (std::size_t i = 0; i < questionPieces.size(); ++i) {
    console.setColour(questionPieces[i].colour);
    if (i + 1 < questionPieces.size()) {
      console.writeText(questionPieces[i].text);
    } else {
      console.writeLine(questionPieces[i].text);
    }
  }
}

[[noreturn]] void sayFarewell(TextConsole& console, SpeakerClock& clock) {
  // The screen goes blank first, so the tones sound over an empty screen; the last one plays on
  // into the pause.
  console.clearScreen();
  playTones(clock, farewellTones);
  clock.pauseSeconds(2);
  clock.endProgram();
}
}  // namespace

ExitAnswer classifyAnswer(std::string_view keyText) {
  for (const AnswerKey& key : answerKeys) {
    if (keyText == key.keyText) {
      return key.answer;
    }
  }
  return ExitAnswer::stay;
}

void runExitPrompt(TextConsole& console, SpeakerClock& clock) {
  playTones(clock, risingTones);
  writeQuestion(console);
  for (;;) {
    const std::string answer = console.readKey();
    switch (classifyAnswer(answer)) {
      case ExitAnswer::farewell:
        sayFarewell(console, clock);
      case ExitAnswer::decline:
        // The question stays up; the clock's restart clears it.
        playTones(clock, declineTones);
        return;
      case ExitAnswer::credit:
        showCreditLine(console, clock);
        return;
      case ExitAnswer::stay:
        // Sleep until the next key rather than poll an empty keyboard: nothing else can change
        // while the question shows.
        if (answer.empty()) {
          clock.waitForKey();
        }
        break;
    }
  }
}

void showCreditLine(TextConsole& console, SpeakerClock& clock) {
  console.moveCursor(promptRow, promptColumn);
  console.setColour(14);
  console.writeText(std::string(authorName) + " ");
  console.setColour(13);
  console.writeLine(" " + std::string(authorAddress));
  // A key pressed now cuts the credit short and stays queued for the clock's first key test.
  clock.pauseSeconds(3);
}
