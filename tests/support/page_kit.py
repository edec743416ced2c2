"""What the web page's tests do in any browser: a faked wall clock evaluated before the page's
own scripts, the tones the page schedules, the canvas read back cell by cell, the page served on
the loopback, and what a browser page of the tests offers (ChromiumPage, FirefoxPage)."""

import base64
import functools
import http.server
import os
import threading
import time

# The standard 16-colour palette as the canvas shows it, colour number by colour number.
PALETTE = {
    0x000000: 0, 0x0000AA: 1, 0x00AA00: 2, 0x00AAAA: 3,
    0xAA0000: 4, 0xAA00AA: 5, 0xAA5500: 6, 0xAAAAAA: 7,
    0x555555: 8, 0x5555FF: 9, 0x55FF55: 10, 0x55FFFF: 11,
    0xFF5555: 12, 0xFF55FF: 13, 0xFFFF55: 14, 0xFFFFFF: 15,
}

# Replaces Date before the page runs: the wall clock either stands still at a moment or runs on
# from it, and the test may set it again at any time through window.__testClock. Only the wall
# clock is faked; performance.now() and the audio clock run as they do.
FAKE_CLOCK = """
(() => {
  const RealDate = Date;
  const clock = {
    offset: 0,
    frozenAt: null,
    set(parts, frozen) {
      const target = new RealDate(...parts).getTime();
      this.frozenAt = frozen ? target : null;
      this.offset = target - RealDate.now();
    },
    now() { return this.frozenAt !== null ? this.frozenAt : RealDate.now() + this.offset; },
  };
  clock.set(%(parts)s, %(frozen)s);
  class FakeDate extends RealDate {
    constructor(...args) {
      if (args.length === 0) {
        super(clock.now());
      } else {
        super(...args);
      }
    }
    static now() { return clock.now(); }
  }
  globalThis.Date = FakeDate;
  Object.defineProperty(globalThis, '__testClock', {value: clock});
})();
"""

# Writes down every tone the page schedules: its frequency, its start and end on the audio clock,
# and what the (faked) wall clock read when it was scheduled; and every ramp of a level, [value,
# time], which is how a tone's fades are made.
TONE_RECORDER = """
(() => {
  const tones = [];
  const ramps = [];
  const ramp = AudioParam.prototype.linearRampToValueAtTime;
  AudioParam.prototype.linearRampToValueAtTime = function (value, time) {
    ramps.push([value, time]);
    return ramp.apply(this, arguments);
  };
  Object.defineProperty(globalThis, '__ramps', {value: ramps});
  const start = OscillatorNode.prototype.start;
  const stop = OscillatorNode.prototype.stop;
  OscillatorNode.prototype.start = function (when) {
    const wall = new Date();
    this.__tone = {
      frequency: this.frequency.value,
      start: when,
      end: null,
      wall: [wall.getHours(), wall.getMinutes(), wall.getSeconds(), wall.getMilliseconds()],
    };
    tones.push(this.__tone);
    return start.apply(this, arguments);
  };
  OscillatorNode.prototype.stop = function (when) {
    if (this.__tone && this.__tone.end === null) {
      this.__tone.end = when;
    }
    return stop.apply(this, arguments);
  };
  Object.defineProperty(globalThis, '__tones', {value: tones});
})();
"""

# A wake lock that is always granted, and the list of what the page did with it: "request" for
# each lock asked for, "release" for each let go. (A headless browser may refuse a real one.)
WAKE_LOCK_RECORDER = """
(() => {
  const record = [];
  Object.defineProperty(globalThis, '__wakeLocks', {value: record});
  const wakeLock = {
    request(type) {
      record.push(`request ${type}`);
      const lock = new EventTarget();
      lock.type = type;
      lock.released = false;
      lock.release = () => {
        record.push('release');
        lock.released = true;
        lock.dispatchEvent(new Event('release'));
        return Promise.resolve();
      };
      // As a browser does, the lock goes when the page is hidden.
      document.addEventListener('visibilitychange', () => {
        if (document.hidden && !lock.released) {
          record.push('lost');
          lock.released = true;
          lock.dispatchEvent(new Event('release'));
        }
      }, {once: true});
      return Promise.resolve(lock);
    },
  };
  Object.defineProperty(Navigator.prototype, 'wakeLock', {get: () => wakeLock,
                                                          configurable: true});
})();
"""

# The cells of a 640x480 picture (an ImageData's data, red, green, blue, alpha), one [ink, rows]
# a cell, row by row: the one colour the cell's lit pixels share as 0xRRGGBB (-1 with none lit,
# -2 with several), and its 16 pixel rows as two hex digits each, the leftmost pixel in the top
# bit of each row.
CELLS_OF_PICTURE = """
function cellsOfPicture(data) {
  const cells = [];
  for (let row = 0; row < 30; ++row) {
    for (let column = 0; column < 80; ++column) {
      let ink = -1;
      let rows = '';
      for (let y = 0; y < 16; ++y) {
        let bits = 0;
        for (let x = 0; x < 8; ++x) {
          const i = ((row * 16 + y) * 640 + column * 8 + x) * 4;
          const rgb = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
          if (rgb !== 0) {
            bits |= 0x80 >> x;
            ink = ink === -1 || ink === rgb ? rgb : -2;
          }
        }
        rows += bits.toString(16).padStart(2, '0');
      }
      cells.push([ink, rows]);
    }
  }
  return cells;
}
"""

# The picture the canvas shows, as the page offers it with each pass's drawing (its "picture"
# event, a view of the program's own 640x480 picture, before it is scaled to the canvas's device
# pixels); a blank one before the first.
READ_CELLS = CELLS_OF_PICTURE + """
return cellsOfPicture(globalThis.__picture ? __picture.data : new Uint8ClampedArray(640 * 480 * 4));
"""

# Writes down every picture the page shows, once the drawing of a pass is done: a look at the
# canvas now and then can miss a face that stands for one second on a busy machine. Each is kept
# as one text, "ink rows" a cell joined by ";", and only when it differs from the one before. The
# canvas does not exist yet when this runs: its events are caught on their way down to it.
FRAME_RECORDER = "(() => {" + CELLS_OF_PICTURE + """
  const frames = [];
  window.addEventListener('picture', (event) => {
    globalThis.__picture = event.detail;
    const text = cellsOfPicture(event.detail.data).map(([ink, rows]) => `${ink} ${rows}`)
        .join(';');
    if (frames.length === 0 || frames[frames.length - 1] !== text) {
      frames.push(text);
    }
  }, true);
  Object.defineProperty(globalThis, '__frames', {value: frames});
})();
"""

# A screenshot (a PNG, base64, the first argument) decoded by the page itself, and answered with
# what `measure(context, width, height, given)` makes of its pixels (`given`: the arguments).
MEASURED_SCREENSHOT = """
const done = arguments[arguments.length - 1];
const given = [...arguments];
const image = new Image();
image.onload = () => {
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const context = canvas.getContext('2d', {willReadFrequently: true});
  context.drawImage(image, 0, 0);
  done(measure(context, image.width, image.height, given));
};
image.src = 'data:image/png;base64,' + arguments[0];
"""

# The screenshot's rows of [red, green, blue] of the device pixels from arguments[1] to
# arguments[2], and its width and height.
SCREENSHOT_ROWS = """
function measure(context, width, height, [, first, end]) {
  const rows = [];
  for (let y = first; y < Math.min(end, height); ++y) {
    const data = context.getImageData(0, y, width, 1).data;
    const row = [];
    for (let x = 0; x < width; ++x) {
      row.push([data[4 * x], data[4 * x + 1], data[4 * x + 2]]);
    }
    rows.push(row);
  }
  return {width, height, rows};
}
""" + MEASURED_SCREENSHOT

# The green of the face's rules and frame (0x00AA00) in the screenshot, as the share of a device
# pixel each pixel's light covers, in linear light: 1 for the green itself, 0 for black, between
# for a pixel where a line's edge is blended. For each row of device pixels: its ink in the left
# and the right half, and the first and last pixel at least half covered (-1 with none). For each
# band of rows whose ink is more than a line of 100 device pixels (the rules, and the frame's
# lines across): its first row and the one past its last, and for each column the ink down the
# band and the number of its pixels only partly covered.
SCREENSHOT_GREEN = """
function measure(context, width, height) {
  const data = context.getImageData(0, 0, width, height).data;
  const light = (level) => {
    const value = level / 255;
    return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
  };
  const full = light(0xAA);
  const share = (i) => data[i] === 0 && data[i + 2] === 0 ? light(data[i + 1]) / full : 0;
  const rows = [];
  for (let y = 0; y < height; ++y) {
    let left = 0;
    let right = 0;
    let first = -1;
    let last = -1;
    for (let x = 0; x < width; ++x) {
      const ink = share((y * width + x) * 4);
      if (2 * x < width) {
        left += ink;
      } else {
        right += ink;
      }
      if (ink >= 0.5) {
        first = first < 0 ? x : first;
        last = x;
      }
    }
    rows.push([left, right, first, last]);
  }
  const bands = [];
  for (let y = 0; y < height; ++y) {
    if (rows[y][0] + rows[y][1] <= 100) {
      continue;
    }
    const top = y;
    while (y < height && rows[y][0] + rows[y][1] > 100) {
      ++y;
    }
    // With the rows on either side, where an edge's blend may fall below the line's.
    const from = Math.max(top - 1, 0);
    const end = Math.min(y + 1, height);
    const columns = [];
    for (let x = 0; x < width; ++x) {
      let ink = 0;
      let partly = 0;
      for (let row = from; row < end; ++row) {
        const covered = share((row * width + x) * 4);
        ink += covered;
        partly += covered > 0.02 && covered < 0.98 ? 1 : 0;
      }
      columns.push([ink, partly]);
    }
    bands.push({top, end: y, columns});
  }
  return {width, height, rows, bands};
}
""" + MEASURED_SCREENSHOT


def clock_scripts(moment, frozen, wake_lock):
    """The scripts that run before the page's own: the wall clock at `moment`, (year, month, day,
    hour, minute, second, millisecond) in the browser's time zone, the tone recorder, and, unless
    `wake_lock` is "real", the wake lock that is always granted."""
    year, month, *rest = moment
    parts = [year, month - 1, *rest]
    scripts = [FAKE_CLOCK % {"parts": parts, "frozen": "true" if frozen else "false"},
               TONE_RECORDER, FRAME_RECORDER]
    return scripts if wake_lock == "real" else scripts + [WAKE_LOCK_RECORDER]


class BrowserPage:
    """What a test does with the page, whichever the browser. A browser's class provides
    open, script, press, click_picture, double_click_picture, tap, long_press, set_viewport,
    screenshot, hide_for, reload, restart (the same profile in a new browser), console_errors
    and close."""

    name = ""
    # Whether the browser can be made to report a touch screen ("pointer: coarse").
    emulates_touch_screen = False
    goes_fullscreen = True

    def cells(self):
        return self.script(READ_CELLS)

    def frame_count(self):
        return self.script("return __frames.length")

    def frames_since(self, first):
        """The pictures shown since the `first` one written down (0: since the page opened), in
        order, each as cells()."""
        texts = self.script("return __frames.slice(arguments[0])", first)
        return [[[int(ink), rows] for ink, rows in (cell.split(" ") for cell in text.split(";"))]
                for text in texts]

    def tones(self):
        return self.script("return __tones")

    def ramps(self):
        return self.script("return __ramps")

    def wake_locks(self):
        return self.script("return __wakeLocks")

    def line_shown(self, element_id):
        """The text of the note or the restart line under the picture, when it shows."""
        return self.script(
            "const line = document.getElementById(arguments[0]);"
            "return line.hidden ? null : line.textContent.replace(/\\s+/g, ' ').trim()", element_id)

    def click_to_sound(self):
        """A click that lets the page sound, and the wait until its audio runs: until then the
        page drops the tones it is given (their timing kept), and a browser on a busy machine may
        take a while to start it."""
        self.click_picture()
        if not wait_for(lambda: self.line_shown("sound-note") is None, timeout=10.0):
            raise AssertionError("the page's sound did not start after a click")

    def picture_box(self):
        return self.script("""
            const box = document.getElementById('picture').getBoundingClientRect();
            return {x: box.x, y: box.y, width: box.width, height: box.height};
        """)

    def tap_cell(self, row, column):
        """A tap in the middle of a cell of the picture, counted from 1."""
        box = self.picture_box()
        self.tap(box["x"] + (column - 0.5) * box["width"] / 80,
                 box["y"] + (row - 0.5) * box["height"] / 30)

    def element_box(self, selector):
        """The box of the first element that `selector` finds, None when there is none."""
        return self.script("""
            const element = document.querySelector(arguments[0]);
            if (!element) {
              return null;
            }
            const box = element.getBoundingClientRect();
            return {x: box.x, y: box.y, width: box.width, height: box.height};
        """, selector)

    def tap_element(self, selector):
        """A tap in the middle of the element that `selector` finds."""
        box = self.element_box(selector)
        if not box:
            raise AssertionError(f"nothing on the page to tap: {selector}")
        self.tap(box["x"] + box["width"] / 2, box["y"] + box["height"] / 2)

    def green_lines(self):
        """The face's green lines in a screenshot, as SCREENSHOT_GREEN measures them."""
        return self.script_async(SCREENSHOT_GREEN, base64.b64encode(self.screenshot()).decode())

    def screenshot_rows(self, first, end):
        """The screenshot's device pixels from row `first` to `end`, and its size."""
        return self.script_async(SCREENSHOT_ROWS, base64.b64encode(self.screenshot()).decode(),
                                 first, end)


class ServedPage:
    """The built page's folder served on the loopback by Python's own web server, in a thread,
    until stop()."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        if self.thread:
            self.server.shutdown()
            self.server.server_close()
            self.thread.join()
            self.thread = None


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        pass


def page_folder(page_path):
    return os.path.dirname(os.path.abspath(page_path))


def wait_for(condition, timeout=6.0, interval=0.05):
    """Polls until `condition` gives something true; gives the last value either way."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)
