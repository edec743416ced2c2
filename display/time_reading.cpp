#include "display/time_reading.h"

#include "display/text_ops.h"

LocalReading writeTimeLine(TextConsole& console, SpeakerClock& clock) {
  console.moveCursor(1, 2);
  console.setColour(14);
  console.writeText("Time: ");
  console.setColour(10);
  LocalReading shown = clock.readLocalTime();
  console.writeLine(shown.timeText);
  return shown;
}

TimeReading decomposeTime(std::string_view timeText) {
  TimeReading reading;
  reading.hour24 = leadingValue(timeText);
  // Strictly greater: 12 stays 12 and 0 stays 0 on the 12-hour dial.
  reading.hour12 = reading.hour24 > 12 ? reading.hour24 - 12 : reading.hour24;
  const std::string minuteText = rightText(leftText(timeText, 5), 2);
  reading.minuteTens = leftText(minuteText, 1);
  reading.minuteOnes = rightText(minuteText, 1);
  reading.secondText = rightText(timeText, 2);
  reading.secondTens = leftText(reading.secondText, 1);
  reading.secondOnes = rightText(reading.secondText, 1);
  reading.minuteSecondText = rightText(timeText, 5);
  return reading;
}
