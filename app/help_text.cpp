#include "app/help_text.h"

#include <string_view>

#include "app/command_line.h"
#include "app/option_values.h"
#include "build_config.h"

namespace {
// The colour names for the help, as lines under the option's description.
std::string colourLines() {
  constexpr std::string_view indent = "                   ";
  constexpr std::size_t maxWidth = 79;  // the help fits an 80-column terminal without wrapping
  std::string lines;
  std::string line(indent);
  for (const ColourName& colour : colourNames) {
    const std::string item = std::string(colour.name) + (&colour == &colourNames.back() ? "" : ",");
    if (line.size() > indent.size() && line.size() + 1 + item.size() > maxWidth) {
      lines += line + "\n";
      line = indent;
    }
    line += (line.size() > indent.size() ? " " : "") + item;
  }
  return lines + line + "\n";
}
// The keys, the environment, the files and the exit statuses, which follow the options.
std::string keysAndTheRest() {
  return "Keys:\n"
         "  Esc            asks \"Are you sure?\": then Y leaves, N goes back to the clock\n"
         "  Space          with --timer or --stopwatch, pauses the count or resumes it\n"
         "  R              with --timer or --stopwatch, starts the count again\n"
         "  any key        while the alarm or the timer rings, stops it (and does nothing\n"
         "                 else)\n"
         "  Ctrl+L         repaints the terminal\n"
         "  F11, Alt+Enter in the window, fill the screen or give the window back\n"
         "In the window, closing it acts as Esc; closing it again answers Yes.\n"
         "\n"
         "Environment:\n"
         "  TZ               another time zone, as in TZ=America/New_York blockclock\n"
         "  LC_TIME, LANG    the language of the date\n"
         "  TZDIR            where the zone database is, instead of /usr/share/zoneinfo\n"
         "  TERM             the terminal's type; the clock needs one that is not dumb\n"
         "  NO_COLOR         when not empty, the terminal shows the face without colour\n"
         "  DISPLAY, WAYLAND_DISPLAY\n"
         "                   the display a window opens on\n"
         "  SDL_AUDIODRIVER  the sound system to use (pipewire, pulseaudio, alsa, ...)\n"
         "  XSCREENSAVER_WINDOW\n"
         "                   with --root, the window to draw into (decimal, or\n"
         "                   hexadecimal after 0x)\n"
         "\n"
         "Files:\n"
         "  $XDG_CONFIG_HOME/blockclock/config (else ~/.config/blockclock/config), else\n"
         "  /etc/xdg/blockclock/config (or under $XDG_CONFIG_DIRS)\n"
         "                   the config file, which the terminal, the window and the\n"
         "                   screensaver all read: an option a line, by its long name\n"
         "                   without the dashes (24-hour, colour = yellow), # for a\n"
         "                   comment; the command line wins over it, option by option\n"
         "\n"
         "Exit status:\n"
         "  0      after Y, or after a key with --saver\n"
         "  1      an error, or the terminal was lost\n"
         "  2      a usage error, an unknown time zone, or a config file refused\n"
         "  128+n  after signal n (143 after SIGTERM)\n"
         "\n"
         "In a terminal the clock needs 80x30 for the full face and works from 80x22.\n"
         "Started without a terminal (from a desktop menu, say) it opens a window when a\n"
         "display is there.\n";
}
}  // namespace

std::string helpText() {
  return std::string(usageLine) +
         "\n"
         "\n"
         "A full-screen digital clock: the time in big block digits, a seconds bar that\n"
         "grows by a block a second, and a chime at the top of every hour.\n"
         "\n"
         "Options:\n"
         "  --mute           no chime and no tones (an alarm or a timer still rings)\n"
         "  --window         show the clock in a desktop window instead of the terminal\n"
         "  --terminal       show the clock in the terminal even when a display is there\n"
         "  --fullscreen     start the window filling the screen\n"
         "  --font FILE      draw the window's text with this 8x16 console font (PSF,\n"
         "                   may be gzipped)\n"
         "  --saver          a screen saver: silent, and any key ends the clock at once\n"
         "                   (for tmux's lock-command, say)\n"
         "  --root, -root    an X screensaver: silent, drawn into the window the daemon\n"
         "                   names (XSCREENSAVER_WINDOW), else the root window, moving a\n"
         "                   little each minute\n"
         "  --24-hour        hours from 00 to 23, without AM and PM\n"
         "  --date           the date beside the time, in the words of LC_TIME\n"
         "  --zone AREA/CITY the time of that zone, named after the time, as in --zone\n"
         "                   Asia/Tokyo (the names are those under /usr/share/zoneinfo)\n"
         "  --world AREA/CITY[=LABEL]\n"
         "                   a line below the digits with that zone's time, and its day\n"
         "                   where that is not the face's, after LABEL (by default the\n"
         "                   city, as in New York); up to four times, one line each\n"
         "  --colour NAME    the big digits in another of the 16 colours, light-cyan\n"
         "                   unless asked (--color and gray are taken too):\n" +
         colourLines() +
         "  --alarm HH:MM    ring a tune each day at that time (24-hour), for a minute or\n"
         "                   until a key\n"
         "  --timer DURATION the big digits count down from DURATION (90s, 25m, 1h30m,\n"
         "                   1h30m15s or 01:30:00; below 100 hours), then the alarm's\n"
         "                   tune rings, for a minute or until a key\n"
         "  --stopwatch      the big digits count up from 00:00:00\n"
         "  --quiet-hours HH:MM-HH:MM\n"
         "                   no hourly chime from the first time up to the second, as in\n"
         "                   22:00-07:00 (an alarm or a timer still rings)\n"
         "  --config FILE    read this config file instead of the usual one\n"
         "  --no-config      read no config file\n"
         "  -h, --help       show this help and exit\n"
         "  -V, --version    show the version and the licence and exit\n"
         "Long options may be shortened while they stay unambiguous; -- ends the options.\n"
         "\n" +
         keysAndTheRest();
}

std::string versionText() {
  return "blockclock " + std::string(blockclockVersion) +
         "\n"
         "MIT License: free to use, copy, change and share; no warranty.\n"
         "Copyright (c) 2026 Blockclock Team\n";
}
