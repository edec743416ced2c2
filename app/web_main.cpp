// The web page's entry: the same clock, on the web back end. The page starts it, and starts it
// afresh after the clock has been left. Its options come from the page's address as arguments
// (web/page.js), then, after "--", the names of the parameters the page does not know: a value
// that cannot be used and a parameter that is none are named on a line under the picture, in the
// page's own terms, and the clock runs without them.

#include <string>
#include <vector>

#include "app/clock_flow.h"
#include "app/command_line.h"
#include "app/option_values.h"
#include "services/quoted.h"
#include "services/speaker_clock.h"
#include "services/text_console.h"
#include "web/web_machine.h"

int main(int argc, char** argv) {
  std::vector<std::string> usable;
  std::string refused;
  const auto refuse = [&refused](const std::string& why) {
    refused += (refused.empty() ? "" : "; ") + why;
  };
  TextConsole console;
  WebMachine machine(console);
  constexpr OptionSpelling page = OptionSpelling::pageParameters;
  // Each option on its own, so that one bad value leaves the others be; then with those before
  // it, which it may not go with (a stopwatch after a timer, a fifth world clock): then it is
  // left out. A world clock's zone is looked for at once, so that one the browser lacks takes
  // no line from the others. What follows "--" are the parameters the page does not know.
  int i = 1;
  for (; i < argc && std::string(argv[i]) != "--"; ++i) {
    const CommandLine alone = parseCommandLine({argv[i]}, page);
    if (alone.action == CommandAction::usageError) {
      refuse(alone.error);
      continue;
    }
    const std::vector<WorldClock>& world = alone.options.worldClocks;
    if (!world.empty() &&
        !(zoneNameWellFormed(world.front().zone) && machine.knowsZone(world.front().zone))) {
      refuse(unknownZoneMessage(world.front().zone, "this browser does not know it"));
      continue;
    }
    usable.emplace_back(argv[i]);
    const CommandLine together = parseCommandLine(usable, page);
    if (together.action == CommandAction::usageError) {
      refuse(together.error);
      usable.pop_back();
    }
  }
  for (++i; i < argc; ++i) {
    refuse("unknown parameter " + quotedForMessage(argv[i]));
  }
  const CommandLine command = parseCommandLine(usable, page);
  ClockOptions options = command.action == CommandAction::run ? command.options : ClockOptions{};

  if (!options.zone.empty() &&
      !(zoneNameWellFormed(options.zone) && machine.useZone(options.zone))) {
    refuse(unknownZoneMessage(options.zone, "this browser does not know it"));
    options.zone.clear();
  }
  if (!refused.empty()) {
    machine.sayRefusedOptions("Left out: " + refused + ".");
  }
  FaceOptions face = faceOptionsFor(options);
  if (machine.touchScreen()) {
    face.exitWay = ExitWay::tap;
  }
  machine.tapDigitsForTheCount(face.count != CountMode::none);
  SpeakerClock clock(machine, console);
  runClock(console, clock, face);
}
