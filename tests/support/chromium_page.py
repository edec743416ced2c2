"""The web page in Debian's headless Chromium, driven through chromedriver (Debian's
python3-selenium); the DevTools protocol for what only Chromium offers: a phone's screen and
touch, an input method, the manifest and whether the page can be installed."""

import base64
import os
import shutil
import tempfile
import time

from page_kit import BrowserPage, clock_scripts, wait_for  # noqa: F401 (wait_for: for callers)
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

# The keys the tests press by their KeyboardEvent.key names, as chromedriver types them.
NAMED_KEYS = {
    "Escape": Keys.ESCAPE, "Enter": Keys.ENTER, "Backspace": Keys.BACKSPACE, "Tab": Keys.TAB,
    "ArrowUp": Keys.ARROW_UP, "ArrowDown": Keys.ARROW_DOWN, "ArrowLeft": Keys.ARROW_LEFT,
    "ArrowRight": Keys.ARROW_RIGHT, "Home": Keys.HOME, "End": Keys.END,
    "PageUp": Keys.PAGE_UP, "PageDown": Keys.PAGE_DOWN,
}


def chromium_missing():
    """Why the browser tests cannot run here, or an empty text when they can."""
    for path in (CHROMIUM, CHROMEDRIVER):
        if not os.access(path, os.X_OK):
            return f"{path} is missing (Debian's chromium and chromium-driver)"
    return ""


class ChromiumPage(BrowserPage):
    """One headless Chromium with the page open in it."""

    name = "chromium"
    emulates_touch_screen = True

    def __init__(self, page_path, width=900, height=700):
        self.page_url = "file://" + os.path.abspath(page_path)
        self.profile = tempfile.mkdtemp(prefix="blockclock-chromium-")
        self.size = (width, height)
        self._start()

    def _start(self):
        width, height = self.size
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
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.scripts = []
        self.errors = []

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def restart(self):
        self.driver.quit()
        self._start()

    def cdp(self, command, parameters=None):
        return self.driver.execute_cdp_cmd(command, parameters or {})

    def open(self, moment, frozen=True, url=None, wake_lock="granted"):
        """Loads the page (from disk, or from `url`) with the wall clock at `moment`, standing
        still or running on."""
        for identifier in self.scripts:
            self.cdp("Page.removeScriptToEvaluateOnNewDocument", {"identifier": identifier})
        self.scripts = [
            self.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": source})["identifier"]
            for source in clock_scripts(moment, frozen, wake_lock)
        ]
        self.driver.get(url or self.page_url)

    def reload(self):
        self.driver.refresh()

    def set_clock(self, moment, frozen=True):
        year, month, *rest = moment
        self.driver.execute_script("__testClock.set(arguments[0], arguments[1])",
                                   [year, month - 1, *rest], frozen)

    def press(self, *keys):
        actions = ActionChains(self.driver)
        for key in keys:
            actions.send_keys(NAMED_KEYS.get(key, key))
        actions.perform()

    def click_picture(self):
        ActionChains(self.driver).click(self.driver.find_element("id", "picture")).perform()

    def double_click_picture(self):
        ActionChains(self.driver).double_click(self.driver.find_element("id", "picture")).perform()

    def tap(self, x, y):
        self.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x,
                                                                                     "y": y}]})
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def double_tap(self, x, y):
        self.tap(x, y)
        self.tap(x, y)

    def long_press(self, x, y, seconds):
        self.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x,
                                                                                     "y": y}]})
        time.sleep(seconds)
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def set_viewport(self, width, height, ratio=1, phone=False, screen=None):
        """The page's size in CSS pixels and device pixels to each, on a screen of that size (as a
        page in fullscreen, or a phone's) or of the size `screen` gives; a phone has a touch
        screen."""
        screen_width, screen_height = screen or (width, height)
        self.cdp("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": phone,
            "screenWidth": screen_width, "screenHeight": screen_height})
        self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": phone, "maxTouchPoints": 5})
        # The page hears of a new density at the next frame it draws, which a screenshot makes.
        self.screenshot()

    def screenshot(self):
        return base64.b64decode(self.cdp("Page.captureScreenshot", {"format": "png"})["data"])

    def hide_for(self, seconds):
        """Another tab in front for a while, then the page's again."""
        clock_tab = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        time.sleep(seconds)
        self.driver.close()
        self.driver.switch_to.window(clock_tab)

    def console_errors(self):
        """What the page has written to the console as errors (and its failed loads) so far."""
        self.errors += [entry["message"] for entry in self.driver.get_log("browser")
                        if entry["level"] == "SEVERE"]
        return self.errors

    def script(self, source, *arguments):
        return self.driver.execute_script(source, *arguments)

    def script_async(self, source, *arguments):
        return self.driver.execute_async_script(source, *arguments)
