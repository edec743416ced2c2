#include "web/web_machine.h"

#include <emscripten.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "services/pc_keyboard.h"
#include "web/web_keys.h"
#include "web/web_taps.h"

// The page's side of each operation; web/page.js hands its object in as Module.page. (The
// macros define functions, so no semicolon follows them.)
// clang-format off
// The wall clock's instant, in milliseconds since the epoch; the browser's own zone's local time
// of the nearest second goes into `local`: year, month, day, weekday, hour, minute, second. The
// instant is rounded to its second before it becomes local time, as on the desktop: rounded
// afterwards, the night the clocks change would show an hour that does not exist, or one early.
EM_JS(double, browserLocalTime, (int* local), {
  const instant = Date.now();
  const nearest = new Date(Math.round(instant / 1000) * 1000);
  const fields = [nearest.getFullYear(), nearest.getMonth() + 1, nearest.getDate(),
    nearest.getDay(), nearest.getHours(), nearest.getMinutes(), nearest.getSeconds()];
  for (let i = 0; i < fields.length; ++i) {
    HEAP32[(local >> 2) + i] = fields[i];
  }
  return instant;
})
// The local time in a zone the browser knows, of an instant in whole seconds since the epoch,
// into `local` as above; 0 when the browser does not know the zone. Each zone's format is made
// once.
EM_JS(int, browserZoneTime, (const char* name, double seconds, int* local), {
  const zone = UTF8ToString(name);
  Module.zoneFormats = Module.zoneFormats || new Map();
  if (!Module.zoneFormats.has(zone)) {
    let format = null;
    try {
      format = new Intl.DateTimeFormat('en-US', {
        timeZone: zone, hourCycle: 'h23', weekday: 'short', year: 'numeric', month: 'numeric',
        day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric'});
    } catch (error) {
    }
    Module.zoneFormats.set(zone, format);
  }
  const format = Module.zoneFormats.get(zone);
  if (!format) {
    return 0;
  }
  const part = {};
  for (const piece of format.formatToParts(new Date(seconds * 1000))) {
    part[piece.type] = piece.value;
  }
  const fields = [+part.year, +part.month, +part.day,
    ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'].indexOf(part.weekday),
    +part.hour % 24, +part.minute, +part.second];
  for (let i = 0; i < fields.length; ++i) {
    HEAP32[(local >> 2) + i] = fields[i];
  }
  return 1;
})
// A date in the browser's language: the weekday, day, month and year in words, in that order as
// on the desktop (form 0), the language's short form (1), or its short weekday (2).
EM_JS(void, browserDateText, (int year, int month, int day, int form, char* text, int size), {
  const noon = new Date(Date.UTC(year, month - 1, day, 12));
  let shown;
  if (form === 1) {
    shown = new Intl.DateTimeFormat(undefined, {dateStyle: 'short', timeZone: 'UTC'}).format(noon);
  } else if (form === 2) {
    shown = new Intl.DateTimeFormat(undefined, {weekday: 'short', timeZone: 'UTC'}).format(noon);
  } else {
    const part = {};
    const words = new Intl.DateTimeFormat(undefined, {
      weekday: 'long', day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC'});
    for (const piece of words.formatToParts(noon)) {
      part[piece.type] = piece.value;
    }
    shown = [part.weekday, part.day, part.month, part.year].join(' ');
  }
  stringToUTF8(shown, text, size);
})
EM_JS(void, pageRefusedOptions, (const char* text), {
  Module.page.refusedOptions(UTF8ToString(text));
})
EM_JS(int, pageTouchScreen, (), { return Module.page.touchScreen() ? 1 : 0; })
EM_ASYNC_JS(void, pageWait, (double milliseconds), { await Module.page.wait(milliseconds); })
// A key press gives its name and its modifiers; a tap (8) gives the cell under it instead.
EM_JS(int, pageNextKey, (char* name, int size, int* tapCell), {
  const press = Module.page.nextKey();
  if (!press) {
    return -1;
  }
  if (press.tap) {
    HEAP32[tapCell >> 2] = press.tap.row;
    HEAP32[(tapCell >> 2) + 1] = press.tap.column;
    return 8;
  }
  stringToUTF8(press.key, name, size);
  return (press.control ? 1 : 0) | (press.alt ? 2 : 0) | (press.shift ? 4 : 0);
})
EM_JS(void, pageTone, (int frequency, double seconds), { Module.page.tone(frequency, seconds); })
EM_JS(void, pageSilence, (), { Module.page.silence(); })
EM_JS(void, pageEnded, (int status), { Module.page.ended(status); })
EM_ASYNC_JS(void, pageNeverWakes, (), { await new Promise(() => {}); })
// clang-format on

namespace {
using std::chrono::duration;
using std::chrono::nanoseconds;

// A browser may coarsen its clocks to a millisecond, each with a jitter of its own (Firefox
// does), so a wait that ended on time by the steady clock may have ended a little early by the
// wall clock: a wait for the next second would read the old second again, and at the top of the
// hour chime twice. So a wait gives the browser back its thread a little longer than it must.
constexpr double wakeMarginMilliseconds = 2.0;

Machine::Duration fromMilliseconds(double milliseconds) {
  return nanoseconds(std::llround(milliseconds * 1e6));
}
}  // namespace

// The first presentation draws every cell, and so every pixel of the picture.
WebMachine::WebMachine(TextConsole& console)
    : console_(console), pixels_(static_cast<std::size_t>(pictureWidth) * pictureHeight) {}

Machine::Instant WebMachine::now() {
  return Instant(
      std::chrono::duration_cast<Instant::duration>(fromMilliseconds(emscripten_get_now())));
}

// performance.now() too, the clock the waits are measured on, so that a wait for a count's next
// second ends when that second is due. The page's time origin would only add a constant. The
// High Resolution Time standard has this clock go on while the machine sleeps, and so it does in
// Chromium and Firefox on Windows; elsewhere (Linux, macOS, Android) they stop it while asleep,
// and a count on the page stops with it. Date.now() would go on, but jumps with the wall clock.
Machine::Duration WebMachine::uptime() { return fromMilliseconds(emscripten_get_now()); }

Machine::LocalTime WebMachine::localTime() {
  std::array<int, 7> local{};
  const double instant = browserLocalTime(local.data());
  // Math.round's second, as the page took it.
  const double nearest = std::floor(instant / 1000 + 0.5);
  const auto nearestSecond = std::chrono::sys_seconds(std::chrono::seconds(std::llround(nearest)));
  const Duration fromNearest = fromMilliseconds(instant - nearest * 1000);
  if (!zone_.empty()) {
    if (const std::optional<LocalTime> there = timeInZone(zone_, nearestSecond)) {
      return {there->sinceMidnight + fromNearest, there->date, nearestSecond};
    }
  }
  return {std::chrono::hours(local[4]) + std::chrono::minutes(local[5]) +
              std::chrono::seconds(local[6]) + fromNearest,
          LocalDate{local[0], local[1], local[2], local[3]}, nearestSecond};
}

std::optional<Machine::LocalTime> WebMachine::timeInZone(const std::string& zone,
                                                         std::chrono::sys_seconds at) {
  std::array<int, 7> local{};
  if (browserZoneTime(zone.c_str(), static_cast<double>(at.time_since_epoch().count()),
                      local.data()) == 0) {
    return std::nullopt;
  }
  return LocalTime{std::chrono::hours(local[4]) + std::chrono::minutes(local[5]) +
                       std::chrono::seconds(local[6]),
                   LocalDate{local[0], local[1], local[2], local[3]}, at};
}

std::string WebMachine::dateText(const LocalDate& date, DateForm form) {
  std::array<char, 256> text{};
  const int formNumber = form == DateForm::full ? 0 : form == DateForm::brief ? 1 : 2;
  browserDateText(date.year, date.month, date.day, formNumber, text.data(),
                  static_cast<int>(text.size()));
  return text.data();
}

bool WebMachine::knowsZone(const std::string& name) {
  std::array<int, 7> local{};
  return browserZoneTime(name.c_str(), 0, local.data()) != 0;
}

bool WebMachine::useZone(const std::string& name) {
  if (!knowsZone(name)) {
    return false;
  }
  zone_ = name;
  return true;
}

void WebMachine::sayRefusedOptions(const std::string& text) { pageRefusedOptions(text.c_str()); }

bool WebMachine::touchScreen() { return pageTouchScreen() != 0; }

bool WebMachine::takeKeys() {
  bool arrived = false;
  for (;;) {
    std::array<char, 64> name{};
    std::array<int, 2> tapCell{};
    const int modifiers = pageNextKey(name.data(), static_cast<int>(name.size()), tapCell.data());
    if (modifiers < 0) {
      return arrived;
    }
    std::string keyText;
    if (modifiers == 8) {
      // What the tap means depends on what it was a tap on, and the console is what shows:
      // nothing is drawn between the last presentation and this.
      keyText = keyTextForTap(console_, tapCell[0], tapCell[1], counting_);
    } else {
      const BrowserKey press{name.data(), (modifiers & 1) != 0, (modifiers & 2) != 0,
                             (modifiers & 4) != 0};
      keyText = keyTextForBrowserKey(press);
    }
    if (!keyText.empty() && console_.keysWaiting() < keyBufferSize) {
      console_.pushKey(std::move(keyText));
      arrived = true;
    }
  }
}

void WebMachine::waitUntil(Instant deadline) {
  for (;;) {
    present();
    const Instant current = now();
    if (current >= deadline) {
      return;
    }
    // The page wakes the wait early for a key, and when it is shown again after being hidden,
    // so that the canvas is whole the moment it can be seen.
    const double milliseconds =
        deadline == Instant::max()
            ? -1.0
            : duration<double, std::milli>(deadline - current).count() + wakeMarginMilliseconds;
    pageWait(milliseconds);
    if (takeKeys()) {
      return;
    }
  }
}

void WebMachine::queueSound(int frequency, Duration length) {
  pageTone(frequency, duration<double>(length).count());
}

void WebMachine::silence() { pageSilence(); }

void WebMachine::exitProgram(int status) {
  blankPicture();
  pageEnded(status);
  // The page drops this program and its memory; its stack stays unwound for good.
  pageNeverWakes();
  std::abort();
}
