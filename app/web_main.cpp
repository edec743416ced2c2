// The web page's entry: the same clock, on the web back end. The page starts it, and starts it
// afresh after the clock has been left. Its options come from the page's address as arguments
// (web/page.js): a value that cannot be used is named on a line under the picture, and the clock
// runs without it.

#include <string>
#include <vector>

#include "app/clock_flow.h"
#include "app/command_line.h"
#include "app/option_values.h"
#include "services/speaker_clock.h"
#include "services/text_console.h"
#include "web/web_machine.h"

int main(int argc, char** argv) {
  std::vector<std::string> usable;
  std::string refused;
  const auto refuse = [&refused](const std::string& why) {
    refused += (refused.empty() ? "" : "; ") + why;
  };
  // Each option on its own, so that one bad value leaves the others be.
  for (int i = 1; i < argc; ++i) {
    const CommandLine alone = parseCommandLine({argv[i]});
    if (alone.action == CommandAction::usageError) {
      refuse(alone.error);
    } else {
      usable.emplace_back(argv[i]);
    }
  }
  // Options that are each usable may not be together (a timer and a stopwatch): the last is left
  // out until the rest are.
  CommandLine command = parseCommandLine(usable);
  if (command.action == CommandAction::usageError) {
    refuse(command.error);
  }
  while (command.action == CommandAction::usageError && !usable.empty()) {
    usable.pop_back();
    command = parseCommandLine(usable);
  }
  ClockOptions options = command.action == CommandAction::run ? command.options : ClockOptions{};

  TextConsole console;
  WebMachine machine(console);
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
