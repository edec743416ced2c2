"""The web page in Debian's headless Chromium, driven through chromedriver: a faked wall clock
evaluated before the page's own scripts, the tones the page schedules, and the canvas read back
cell by cell as characters and colours."""

import os
import shutil
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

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

# Each cell of the 640x480 canvas as [ink, rows]: the one colour of its lit pixels as 0xRRGGBB
# (-1 when none is lit, -2 when they differ), and its 16 pixel rows as 32 hex digits, the
# leftmost pixel in the top bit of each row.
READ_CELLS = """
const canvas = document.getElementById('picture');
const data = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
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
"""


def chromium_missing():
    """Why the browser tests cannot run here, or an empty text when they can."""
    for path in (CHROMIUM, CHROMEDRIVER):
        if not os.access(path, os.X_OK):
            return f"{path} is missing (Debian's chromium and chromium-driver)"
    return ""


class ChromiumPage:
    """One headless Chromium with the page open in it."""

    def __init__(self, page_path, width=900, height=700):
        self.page_url = "file://" + os.path.abspath(page_path)
        self.profile = tempfile.mkdtemp(prefix="blockclock-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", f"--window-size={width},{height}",
                     f"--user-data-dir={self.profile}"):
            options.add_argument(flag)
        # Chromium's sandbox refuses to start as root; an ordinary user keeps it.
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.scripts = []

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, moment, frozen=True):
        """Loads the page with the wall clock at `moment`, (year, month, day, hour, minute,
        second, millisecond) in the browser's time zone, standing still or running on."""
        for identifier in self.scripts:
            self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                        {"identifier": identifier})
        year, month, *rest = moment
        parts = [year, month - 1, *rest]
        self.scripts = [
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
                "source": FAKE_CLOCK % {"parts": parts, "frozen": "true" if frozen else "false"}
            })["identifier"],
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                        {"source": TONE_RECORDER})["identifier"],
        ]
        self.driver.get(self.page_url)

    def set_clock(self, moment, frozen=True):
        year, month, *rest = moment
        self.driver.execute_script("__testClock.set(arguments[0], arguments[1])",
                                   [year, month - 1, *rest], frozen)

    def press(self, *keys):
        actions = ActionChains(self.driver)
        for key in keys:
            actions.send_keys(key)
        actions.perform()

    def click_picture(self):
        ActionChains(self.driver).click(self.driver.find_element("id", "picture")).perform()

    def cells(self):
        return self.driver.execute_script(READ_CELLS)

    def tones(self):
        return self.driver.execute_script("return __tones")

    def ramps(self):
        return self.driver.execute_script("return __ramps")

    def line_shown(self, element_id):
        """The text of the note or the restart line under the picture, when it shows."""
        return self.driver.execute_script(
            "const line = document.getElementById(arguments[0]);"
            "return line.hidden ? null : line.textContent.replace(/\\s+/g, ' ').trim()", element_id)

    def script(self, source, *arguments):
        return self.driver.execute_script(source, *arguments)


def wait_for(condition, timeout=6.0, interval=0.05):
    """Polls until `condition` gives something true; gives the last value either way."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)
