#pragma once

#include "display/alarm.h"
#include "display/count_watch.h"
#include "display/date_line.h"
#include "display/face_options.h"
#include "display/world_lines.h"
#include "services/speaker_clock.h"
#include "services/text_console.h"

// How a display pass ended, and so where the flow goes on.
enum class PassOutcome {
  nextPass,    // no key, or a key other than Esc: the next pass
  frameAgain,  // second "00": draw the frame again, then the next pass
  exitDialog,  // Esc: ask whether to leave, then start again from a cleared screen
};

// What the passes of a face with options keep from one to the next: the date's texts, the world
// clock's lines, the alarm's watch, the count and, with a count, the hour last chimed. The
// default face keeps nothing.
struct PassMemory {
  explicit PassMemory(const FaceOptions& face)
      : world(face.worldClocks, face.dial),
        alarm(face.alarm),
        count(face.count, face.timerLength) {}
  DateLine dateLine;
  WorldLines world;
  AlarmWatch alarm;
  CountWatch count;
  int chimedHour = -1;
};

// One pass: Time line and reading, A or P, the world clock's lines, the count's keys, big digits,
// chime, alarm, the count's ringing, seconds bar, key test.
PassOutcome runDisplayPass(TextConsole& console, SpeakerClock& clock, const FaceOptions& face,
                           PassMemory& memory);
// One pass of the default face.
PassOutcome runDisplayPass(TextConsole& console, SpeakerClock& clock);

// The program's entry: sets up the grid and runs passes until the exit question ends it.
[[noreturn]] void runClock(TextConsole& console, SpeakerClock& clock, const FaceOptions& face);
[[noreturn]] void runClock(TextConsole& console, SpeakerClock& clock);
