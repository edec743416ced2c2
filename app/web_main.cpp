// The web page's entry: the same clock, on the web back end. The page starts it, and starts it
// afresh after the clock has been left.

#include "app/clock_flow.h"
#include "services/speaker_clock.h"
#include "services/text_console.h"
#include "web/web_machine.h"

int main() {
  TextConsole console;
  WebMachine machine(console);
  SpeakerClock clock(machine, console);
  runClock(console, clock);
}
