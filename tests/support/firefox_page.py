"""The web page in Debian's headless firefox-esr, driven over WebDriver BiDi by puppeteer-core
(tests/support/firefox: `npm ci` there first), with the same calls as ChromiumPage."""

import base64
import json
import os
import shutil
import subprocess
import tempfile

from page_kit import BrowserPage, clock_scripts

FIREFOX = "/usr/bin/firefox-esr"
NODE = shutil.which("node") or "/usr/bin/node"
DRIVER_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "firefox")


def firefox_missing():
    """Why the tests cannot run in Firefox here, or an empty text when they can."""
    if not os.access(FIREFOX, os.X_OK):
        return f"{FIREFOX} is missing (Debian's firefox-esr)"
    if not os.access(NODE, os.X_OK):
        return "node is missing (Debian's nodejs)"
    if not os.path.isdir(os.path.join(DRIVER_FOLDER, "node_modules", "puppeteer-core")):
        return f"puppeteer-core is not installed: npm ci --prefix {DRIVER_FOLDER}"
    return ""


class FirefoxError(Exception):
    pass


class FirefoxPage(BrowserPage):
    """One headless Firefox with the page open in it."""

    name = "firefox"
    # Headless, it denies every request for fullscreen, even in answer to a click.
    goes_fullscreen = False

    def __init__(self, page_path, width=900, height=700):
        self.page_url = "file://" + os.path.abspath(page_path)
        self.profile = tempfile.mkdtemp(prefix="blockclock-firefox-")
        self.size = (width, height)
        self._start()

    def _start(self):
        self.process = subprocess.Popen(
            [NODE, os.path.join(DRIVER_FOLDER, "drive_firefox.mjs"), *map(str, self.size),
             self.profile],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, cwd=DRIVER_FOLDER)

    def _send(self, command, **fields):
        self.process.stdin.write(json.dumps({"command": command, **fields}) + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise FirefoxError(f"the Firefox driver ended during {command}")
        answer = json.loads(line)
        if "error" in answer:
            raise FirefoxError(f"{command}: {answer['error']}")
        return answer["value"]

    def _stop(self):
        try:
            if self.process.poll() is None:
                self._send("close")
            self.process.stdin.close()
            self.process.wait(timeout=30)
            self.process.stdout.close()
        except (FirefoxError, OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()

    def close(self):
        self._stop()
        shutil.rmtree(self.profile, ignore_errors=True)

    def restart(self):
        self._stop()
        self._start()

    def open(self, moment, frozen=True, url=None, wake_lock="granted"):
        self._send("open", url=url or self.page_url,
                   scripts=clock_scripts(moment, frozen, wake_lock))

    def reload(self):
        self._send("reload")

    def set_clock(self, moment, frozen=True):
        year, month, *rest = moment
        self.script("__testClock.set(arguments[0], arguments[1])", [year, month - 1, *rest],
                    frozen)

    def press(self, *keys):
        self._send("press", keys=list(keys))

    def click_picture(self):
        self._send("click", count=1)

    def double_click_picture(self):
        self._send("click", count=2)

    def tap(self, x, y):
        self._send("tap", x=x, y=y)

    def double_tap(self, x, y):
        self._send("tap", x=x, y=y, count=2)

    def long_press(self, x, y, seconds):
        self._send("hold", x=x, y=y, seconds=seconds)

    def set_viewport(self, width, height, ratio=1, phone=False):
        # Firefox has no phone to be: its taps are touches all the same.
        self._send("viewport", width=width, height=height, ratio=ratio)

    def screenshot(self):
        return base64.b64decode(self._send("screenshot"))

    def hide_for(self, seconds):
        self._send("hideFor", seconds=seconds)

    def console_errors(self):
        return self._send("consoleErrors")

    def script(self, source, *arguments):
        return self._send("script", source=source, args=list(arguments))

    def script_async(self, source, *arguments):
        return self._send("scriptAsync", source=source, args=list(arguments))
