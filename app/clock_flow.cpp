#include "app/clock_flow.h"

#include "dialog/exit_prompt.h"
#include "display/big_digits.h"
#include "display/day_half.h"
#include "display/face_layout.h"
#include "display/hourly_chime.h"
#include "display/quiet_hours.h"
#include "display/seconds_bar.h"
#include "display/static_frame.h"
#include "display/time_reading.h"
#include "display/zone_label.h"
#include "services/pc_keyboard.h"

namespace {
// While the alarm or the timer rings, or a run-out timer's digits flash, a key stops it and does
// nothing else; one key stops them all.
void stopRingingForKey(TextConsole& console, SpeakerClock& clock, PassMemory& memory) {
  if ((memory.alarm.ringing() || memory.count.ringing() || memory.count.flashing()) &&
      console.keyWaiting()) {
    console.readKey();
    memory.alarm.stopRinging(clock);
    memory.count.stopRinging(clock);
  }
}
}  // namespace

PassOutcome runDisplayPass(TextConsole& console, SpeakerClock& clock, const FaceOptions& face,
                           PassMemory& memory) {
  const LocalReading shown = writeTimeLine(console, clock);
  const int afterLabel = drawZoneLabel(console, face.zoneLabel);
  if (face.date) {
    // The date of the Time line's own reading, so that both turn at midnight together.
    memory.dateLine.draw(console, clock, shown.date, afterLabel);
  }
  const LocalReading current = clock.readLocalTime();
  const TimeReading reading = decomposeTime(current.timeText);
  if (faceLayout(face).dayHalf) {
    drawDayHalfLetter(console, reading);
  }
  // From the same reading as the big digits, so that the lines turn with their minute.
  memory.world.draw(console, clock, current);
  const bool counting = face.count != CountMode::none;
  // The count's instant for the whole pass, so that its digits and its ringing agree.
  const Machine::Duration countedAt = counting ? clock.uptime() : Machine::Duration{};
  // Before the minute turn, so that even in the passes of second "00" a key stops the ringing,
  // and before the count's keys, so that Space or R only stop it too.
  stopRingingForKey(console, clock, memory);
  const bool chimeQuiet = quietAt(face.quietHours, reading);
  if (counting) {
    const TimeReading counted = decomposeTime(memory.count.takeKeys(console, countedAt));
    const CountLook look = memory.count.lookAt(countedAt);
    if (look == CountLook::finishedDark) {
      blankBigDigits(console, face);
    } else {
      drawBigDigits(console, counted, face, countDigitColour(look, face.digitColour));
    }
    if (!chimeQuiet) {
      startHourlyChime(clock, reading, memory.chimedHour);
    }
  } else {
    drawBigDigits(console, reading, face);
    if (!chimeQuiet) {
      playHourlyChime(clock, reading.minuteSecondText);
    }
  }
  memory.alarm.step(clock, current);
  if (counting) {
    memory.count.ring(clock, countedAt);
  }
  // Again once a ringing may have begun: a key that came as the pass began, or while the chime
  // played, stops it rather than reaching the key test, where an Esc would ask the question
  // behind a round of the tune.
  stopRingingForKey(console, clock, memory);
  if (drawSecondsBar(console, reading.secondText)) {
    return PassOutcome::frameAgain;  // no key is read in the passes of second "00"
  }
  const std::string key = console.readKey();
  return key == charText(escCode) || key == closeRequestKey ? PassOutcome::exitDialog
                                                            : PassOutcome::nextPass;
}

PassOutcome runDisplayPass(TextConsole& console, SpeakerClock& clock) {
  const FaceOptions written;
  PassMemory memory(written);
  return runDisplayPass(console, clock, written, memory);
}

namespace {
enum class FlowEntry { restartWithClear, redrawFrame, passTop };

// The sleep between passes. A count's seconds are due at their own instants, apart from the time
// of day's, and end it too.
void waitForNextPass(SpeakerClock& clock, const FaceOptions& face, const PassMemory& memory) {
  if (face.count == CountMode::none) {
    clock.waitForChange();
    return;
  }
  clock.waitForChange(memory.count.nextTurnAfter(clock.uptime()));
}
}  // namespace

void runClock(TextConsole& console, SpeakerClock& clock) { runClock(console, clock, {}); }

void runClock(TextConsole& console, SpeakerClock& clock, const FaceOptions& face) {
  PassMemory memory(face);
  console.clearScreen();
  console.setTextMode();
  FlowEntry entry = FlowEntry::restartWithClear;
  // Passes are paced: after one, the clock sleeps until there is something new to show or read.
  // Only the first pass after a cleared screen, and a pass with a key still waiting, go at once.
  bool idleFirst = false;
  for (;;) {
    switch (entry) {
      case FlowEntry::restartWithClear:
        console.clearScreen();
        idleFirst = false;
        entry = FlowEntry::redrawFrame;
        break;
      case FlowEntry::redrawFrame:
        drawStaticFrame(console, face);
        entry = FlowEntry::passTop;
        break;
      case FlowEntry::passTop: {
        if (idleFirst) {
          waitForNextPass(clock, face, memory);
        }
        const PassOutcome outcome = runDisplayPass(console, clock, face, memory);
        switch (outcome) {
          case PassOutcome::nextPass:
            idleFirst = !console.keyWaiting();
            entry = FlowEntry::passTop;
            break;
          case PassOutcome::frameAgain:
            // Keys wait untouched during second "00"; sleep anyway, or they would keep the loop
            // spinning until second "01".
            idleFirst = true;
            entry = FlowEntry::redrawFrame;
            break;
          case PassOutcome::exitDialog:
            runExitPrompt(console, clock);
            entry = FlowEntry::restartWithClear;
            break;
        }
        break;
      }
    }
  }
}
