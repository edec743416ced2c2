#!/usr/bin/python3
"""The web page in Debian's headless Chromium, or in its headless firefox-esr: the faces read back
from the canvas, the chime and the dialog's tones as the page schedules them, the exit question,
the credit, the farewell and the new start, the options in the page's address, the timer and
the stopwatch by keys and by taps, the keys kept from the browser, taps on a phone's screen, the size of the picture, the screen kept awake, and
the page served, installed and opened again with no network, the options kept for a page opened
without any, and the settings view by keys and by touch.

  tests/e2e/web_page_tests.py --page build-web/page/index.html --faces tests/data/faces \
      [--browser chromium|firefox] [TestGroup ...]
"""

import argparse
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from big_digits import digits_look, six_digits  # noqa: E402
from canvas_faces import (GlyphBook, blank_face, face_differences, read_face, with_row,  # noqa: E402
                          with_row_start)
from page_kit import ServedPage, page_folder, wait_for  # noqa: E402

PAGE = None
FACES = None
BROWSER = "chromium"
# ctest's code for a test that could not run here.
SKIPPED = 77
# One book for the whole run: every face checked holds the shapes to the same characters.
BOOK = GlyphBook()

FROZEN = (2026, 12, 22, 10, 7, 9, 0)
TICK = 5 / 91  # seconds: the PC's clock tick, 1/18.2 s
# Each note of the chime sounds for 7/8 of its length; the rest of it is silent.
CHIME = [(784, 0.175), (784, 0.175), (622, 0.4375)]
RISING = [(1000, TICK), (2000, TICK), (3000, TICK)]
DECLINE = [(3000, TICK), (2000, TICK), (1000, TICK)]
FAREWELL = [(2000, 10 * TICK), (1500, 10 * TICK), (1000, 15 * TICK)]
SPEAKER_LEVEL = 0.18  # of full scale: the speaker's 6000 of 32767
RESTART_LINE = "The clock has stopped. Press a key or click to start it again."
SOUND_NOTE = "click or press a key for sound"
# On a touch screen.
TAP_RESTART_LINE = "The clock has stopped. Tap to start it again."
TAP_SOUND_NOTE = "tap for sound"


def browser_page(width=900, height=700):
    if BROWSER == "firefox":
        from firefox_page import FirefoxPage
        return FirefoxPage(PAGE, width, height)
    from chromium_page import ChromiumPage
    return ChromiumPage(PAGE, width, height)


def browser_missing():
    if BROWSER == "firefox":
        from firefox_page import firefox_missing
        return firefox_missing()
    from chromium_page import chromium_missing
    return chromium_missing()


def golden(name):
    return read_face(os.path.join(FACES, name + ".txt"))


def tapped(face):
    """A face as a touch screen shows it: its caption says that a tap asks the question."""
    return with_row(face, 19, " Tap to exit", ".111.11.1111")


def question_face():
    # "Are you sure? " in white, the answers' initials in light red, the rest in light cyan.
    return with_row(golden("100709"), 19, " Are you sure? Yes  No", ".fff.fff.fffff.cbb..cb")


def credit_face():
    # The name and a blank in yellow, a blank and the address in light magenta.
    return with_row(golden("100709"), 19, " Blockclock Team  clock@example.org",
                    ".eeeeeeeeee.eeee.." + "d" * 17)


class PageTest(unittest.TestCase):
    width = 900
    height = 700

    def setUp(self):
        why = browser_missing()
        if why:
            self.skipTest(why)
        self.page = browser_page(self.width, self.height)
        self.addCleanup(self.page.close)

    def page_in_zone(self, zone):
        # Chromium takes its time zone from TZ when it starts.
        saved = os.environ.get("TZ")
        os.environ["TZ"] = zone
        try:
            page = browser_page(self.width, self.height)
        finally:
            if saved is None:
                del os.environ["TZ"]
            else:
                os.environ["TZ"] = saved
        self.addCleanup(page.close)
        return page

    def on_phone(self, face):
        """The face as a phone shows it, where the browser can be one (Firefox keeps its mouse,
        and its caption says Esc)."""
        return tapped(face) if self.page.emulates_touch_screen else face

    def only_in_chromium(self, what):
        if self.page.name != "chromium":
            self.skipTest(f"{what}: only Chromium's DevTools tell")

    def expect_face(self, face, name, timeout=6.0, rows=range(1, 31)):
        differences = ""

        def shown():
            nonlocal differences
            differences = face_differences(self.page.cells(), face, BOOK, rows)
            return differences == ""

        if not wait_for(shown, timeout):
            self.fail(f"the canvas does not show the {name}:\n{differences}")
        return time.monotonic()

    def expect_faces_in_turn(self, faces, timeout=6.0):
        """Each of `faces`, (face, name) pairs, was shown in this order since the page opened, as
        the page wrote its pictures down: however late a look at the canvas would come."""
        frames = []
        unseen = faces

        def all_seen():
            nonlocal frames, unseen
            frames += self.page.frames_since(len(frames))
            unseen = faces
            for frame in frames:
                if unseen and face_differences(frame, unseen[0][0], BOOK, range(1, 31)) == "":
                    unseen = unseen[1:]
            return not unseen

        if not wait_for(all_seen, timeout):
            face, name = unseen[0]
            last = face_differences(frames[-1], face, BOOK, range(1, 31)) if frames else ""
            self.fail(f"the page did not show the {name} in its turn; the last picture:\n{last}")

    def expect_tones(self, tones, expected, what, rest=0.0):
        """The tones, in order, have the frequencies and lengths expected, each starting `rest`
        seconds after the one before it ends."""
        heard = [(round(t["frequency"]), t["end"] - t["start"]) for t in tones]
        message = f"{what}: scheduled {heard}, expected {expected}"
        self.assertEqual([f for f, _ in heard], [f for f, _ in expected], message)
        for (_, length), (_, wanted) in zip(heard, expected):
            self.assertAlmostEqual(length, wanted, delta=0.001, msg=message)
        for before, after in zip(tones, tones[1:]):
            self.assertAlmostEqual(after["start"], before["end"] + rest, delta=0.002, msg=message)
        # Each tone rises to the speaker's level over 3 ms and falls back to silence at its end.
        ramps = self.page.ramps()
        for tone in tones:
            for value, time_point in [(SPEAKER_LEVEL, tone["start"] + 0.003), (0, tone["end"])]:
                self.assertTrue(
                    any(abs(v - value) < 1e-6 and abs(t - time_point) < 1e-6 for v, t in ramps),
                    f"{what}: no ramp to {value} at {time_point} for {tone}; ramps {ramps}")

    def tones_after(self, count):
        return wait_for(lambda: self.page.tones()[count:] if len(self.page.tones()) > count
                        else None, timeout=3.0) or []


class FaceTests(PageTest):
    def test_frozen_times_show_the_golden_faces(self):
        # A 16-column hour glyph; an afternoon P and a bar of 37; the last second of the day.
        for moment, name in [((2026, 12, 22, 10, 7, 9, 0), "100709"),
                             ((2026, 12, 22, 17, 45, 37, 0), "174537"),
                             ((2026, 12, 22, 23, 59, 59, 0), "235959")]:
            with self.subTest(face=name):
                self.page.open(moment)
                self.expect_face(golden(name), f"face of {name}")
        # Opened from disk, the page fetches nothing it may not (no manifest, no service worker).
        self.assertEqual(self.page.console_errors(), [])

    def test_minute_turn_and_the_hours_chime(self):
        self.page.open((2026, 12, 22, 9, 59, 58, 0), frozen=False)
        self.assertEqual(self.page.line_shown("sound-note"), SOUND_NOTE)
        self.page.click_picture()
        self.assertTrue(wait_for(lambda: self.page.line_shown("sound-note") is None),
                        "the note about sound stays after a click")
        self.expect_faces_in_turn([(golden("095959"), "face of 09:59:59"),
                                   (golden("100000"), "face of 10:00:00 with the bar emptied")])
        time.sleep(1.5)  # the chime, and a second one if a pass starts again within 10:00:00

        tones = self.page.tones()
        self.assertTrue(tones and len(tones) % 3 == 0, f"not whole chimes: {tones}")
        for first in range(0, len(tones), 3):
            chime = tones[first:first + 3]
            self.expect_tones(chime, CHIME, "the chime", rest=0.025)
            for tone in chime:
                hours, minutes, seconds, milliseconds = tone["wall"]
                wall = ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds
                # The time text rounds: it reads 10:00:00 from 09:59:59.5 to 10:00:00.5.
                self.assertTrue(10 * 3600000 - 500 <= wall < 10 * 3600000 + 500,
                                f"a chime scheduled at {tone['wall']}")


    def test_a_hidden_page_draws_nothing_and_is_whole_when_shown(self):
        self.page.open(FROZEN)
        self.expect_face(golden("100709"), "face of 10:07:09")
        # While the page is hidden the wall clock jumps to 17:45:36.5, set from the page's own
        # timer since no script of the test reaches a hidden tab. Standing there, the clock
        # reads 17:45:37 and looks again only once a second, so only the page's showing again
        # brings the face at once. The times are the browser's own, so a slow machine does not
        # blur them.
        self.page.script("""
            window.__drawnWhileHidden = 0;
            window.__shownAt = null;
            window.__drawnAfterShown = null;
            const put = CanvasRenderingContext2D.prototype.putImageData;
            CanvasRenderingContext2D.prototype.putImageData = function () {
              if (document.hidden) {
                __drawnWhileHidden += 1;
              } else if (__drawnAfterShown === null) {
                __drawnAfterShown = performance.now();
              }
              return put.apply(this, arguments);
            };
            document.addEventListener('visibilitychange', () => {
              if (document.hidden) {
                __drawnAfterShown = null;
                setTimeout(() => __testClock.set([2026, 11, 22, 17, 45, 36, 500], true), 500);
              } else {
                __shownAt = performance.now();
              }
            });
        """)
        self.page.hide_for(3)
        # The Time line, the big digits and the P of 17:45:37; the seconds bar holds what the
        # passes of both times drew.
        self.expect_face(golden("174537"), "face of 17:45:37 once the page shows",
                         rows=[1, *range(8, 31)])
        self.assertEqual(self.page.script("return __drawnWhileHidden"), 0)
        shown, drawn = self.page.script("return [__shownAt, __drawnAfterShown]")
        self.assertIsNotNone(shown)
        self.assertLess(abs(drawn - shown), 100, "the face came late after the page showed")

    def test_silent_until_a_click_or_a_key(self):
        # The hour turns before anyone touched the page: the chime keeps its time unheard, and
        # the note stays.
        self.page.open((2026, 12, 22, 9, 59, 59, 0), frozen=False)
        self.expect_faces_in_turn([(golden("100000"), "face of 10:00:00 with the bar emptied")])
        time.sleep(1.0)
        self.assertEqual(self.page.tones(), [])
        self.assertEqual(self.page.line_shown("sound-note"), SOUND_NOTE)
        self.page.press("x")
        self.assertTrue(wait_for(lambda: self.page.line_shown("sound-note") is None),
                        "the note about sound stays after a key")


class DaylightSavingTests(PageTest):
    def test_the_night_the_clocks_change_chimes_once(self):
        # Rounded after it became local time, 01:59:59.5 would read 02:00:00, an hour that does
        # not exist that night, and then 03:00:00: two chimes. In autumn 02:59:59.5 would read
        # 03:00:00, an hour early, before 02:00:00.
        for zone, moment in [("Europe/Berlin", (2026, 3, 29, 1, 59, 58, 0)),
                             ("Europe/Berlin", (2026, 10, 25, 2, 59, 58, 0)),
                             ("America/New_York", (2026, 3, 8, 1, 59, 58, 0))]:
            with self.subTest(zone=zone, moment=moment):
                page = self.page_in_zone(zone)
                page.open(moment, frozen=False)
                page.click_to_sound()
                time.sleep(3.5)
                heard = [round(t["frequency"]) for t in page.tones()]
                self.assertEqual(heard, [784, 784, 622], f"{zone} {moment}: tones {heard}")


class DialogTests(PageTest):
    def setUp(self):
        super().setUp()
        self.page.open(FROZEN)
        self.expect_face(golden("100709"), "face of 10:07:09")
        # The first click lets the page start sound.
        self.page.click_to_sound()

    def test_question_credit_and_the_clock_again(self):
        self.page.press("Escape")
        self.expect_face(question_face(), "exit question")
        self.expect_tones(self.tones_after(0), RISING, "the question's rising tones")

        self.page.press("é")
        credit_shown = self.expect_face(credit_face(), "credit")
        clock_back = self.expect_face(golden("100709"), "clock after the credit", timeout=5.0)
        self.assertTrue(2.6 < clock_back - credit_shown < 3.8,
                        f"the credit showed for {clock_back - credit_shown:.2f} s, not 3")

        self.page.press("Escape")
        self.expect_face(question_face(), "exit question once more")
        before = len(self.page.tones())
        self.page.press("n")
        self.expect_face(golden("100709"), "clock after n")
        self.expect_tones(self.tones_after(before)[-3:], DECLINE, "the falling tones of n")

    def test_the_credit_from_an_input_method(self):
        # An input method composes the character out of several keys and hands the page only
        # the text.
        self.only_in_chromium("an input method's text")
        self.page.press("Escape")
        self.expect_face(question_face(), "exit question")
        self.page.cdp("Input.imeSetComposition", {"text": "e", "selectionStart": 1,
                                                  "selectionEnd": 1})
        self.page.cdp("Input.insertText", {"text": "é"})
        self.expect_face(credit_face(), "credit from an input method")
        self.expect_face(golden("100709"), "clock after the credit", timeout=5.0)

    def test_the_screen_is_kept_awake_until_the_clock_is_left(self):
        self.assertEqual(self.page.wake_locks(), ["request screen"])
        # The browser lets the lock go while the page is hidden; the page asks again once it
        # shows.
        self.page.hide_for(1)
        wait_for(lambda: len(self.page.wake_locks()) >= 3, timeout=3.0)
        self.assertEqual(self.page.wake_locks(), ["request screen", "lost", "request screen"])
        self.page.press("Escape")
        self.expect_face(question_face(), "exit question")
        self.page.press("y")
        wait_for(lambda: self.page.line_shown("restart-line"))
        self.assertEqual(self.page.wake_locks()[3:], ["release"])
        self.page.press("x")
        self.expect_face(golden("100709"), "clock started again")
        self.assertEqual(self.page.wake_locks()[4:], ["request screen"])

    def test_farewell_blank_canvas_and_a_new_start(self):
        self.page.press("Escape")
        self.expect_face(question_face(), "exit question")
        before = len(self.page.tones())
        self.page.press("Y")
        self.assertEqual(wait_for(lambda: self.page.line_shown("restart-line")), RESTART_LINE)
        self.expect_face(blank_face(), "blank canvas after the farewell", timeout=1.0)
        self.expect_tones(self.page.tones()[before:], FAREWELL, "the farewell")

        self.page.press("x")
        self.expect_face(golden("100709"), "clock started again")
        self.assertIsNone(self.page.line_shown("restart-line"))

        # Left again, and started again with a click this time.
        self.page.press("Escape")
        self.expect_face(question_face(), "exit question of the new start")
        self.page.press("y")
        self.assertEqual(wait_for(lambda: self.page.line_shown("restart-line")), RESTART_LINE)
        self.page.click_picture()
        self.expect_face(golden("100709"), "clock started again by a click")

    def test_the_browser_does_not_act_on_the_clocks_keys(self):
        # Room to scroll, and a page to go back to, that the keys must not use.
        self.page.script("""
            document.documentElement.style.overflow = 'auto';
            document.body.style.overflow = 'visible';
            document.body.style.display = 'block';
            document.body.style.height = 'auto';
            const tall = document.createElement('div');
            tall.style.height = '5000px';
            document.body.appendChild(tall);
            history.pushState({}, '', '#later');
            window.scrollTo(0, 0);
            window.__defaultPrevented = [];
            window.addEventListener('keydown',
                (event) => __defaultPrevented.push([event.key, event.defaultPrevented]));
        """)
        self.assertGreater(self.page.script("return document.scrollingElement.scrollHeight"),
                           5000)
        keys = [" ", "PageDown", "ArrowDown", "End", "ArrowRight", "Backspace", "ArrowUp",
                "ArrowLeft", "/"]
        self.page.press(*keys)
        time.sleep(0.5)
        seen = self.page.script("return __defaultPrevented")
        self.assertEqual(len(seen), len(keys), seen)
        self.assertTrue(all(prevented for _, prevented in seen), seen)
        self.assertEqual(self.page.script("return [window.scrollY, location.hash]"), [0, "#later"])

        # The browser's own keys stay the browser's.
        for key, control in [("F5", False), ("F11", False), ("w", True), ("F12", False)]:
            with self.subTest(key=key, control=control):
                kept = self.page.script("""
                    const event = new KeyboardEvent('keydown',
                        {key: arguments[0], ctrlKey: arguments[1], cancelable: true});
                    return !window.dispatchEvent(event);
                """, key, control)
                self.assertFalse(kept)
        self.expect_face(golden("100709"), "face, untouched by the keys")


# The alarm's tune as it is written down by hand: G E D C D E G E D C D in eighths of tempo 150
# (7/8 of 0.2 s sounding), then a held E.
ALARM_NOTES = [(f, 0.175) for f in (784, 659, 587, 523, 587, 659, 784, 659, 587, 523, 587)] + [
    (659, 0.35)]


def recoloured_digits(face, colour):
    """The face with the big digits' light cyan (b) in another colour."""
    characters, colours = face
    return characters, [row.replace("b", colour) if 10 <= number <= 16 else row
                        for number, row in enumerate(colours, start=1)]


class OptionsTests(PageTest):
    def open_with(self, query, moment, frozen=True):
        self.page.open(moment, frozen, url=self.page.page_url + "?" + query)

    def test_the_24_hour_face(self):
        self.open_with("24-hour", (2026, 12, 22, 9, 5, 3, 0))
        self.expect_face(golden("090503-24-hour"), "24-hour face of 09:05:03")
        self.assertIsNone(self.page.line_shown("option-line"))

    def test_a_zone_its_name_the_date_and_the_colour(self):
        # The browser's zone is UTC: 23:05:09 there is 08:05:09 of the next day in Tokyo.
        self.open_with("date&zone=Asia/Tokyo&colour=yellow", (2026, 12, 31, 23, 5, 9, 0))
        date = "Friday 1 January 2027"
        row = " Time: 08:05:09 Asia/Tokyo" + " " * (79 - 26 - len(date)) + date
        colours = (".eeeee.aaaaaaaa.eeeeeeeeee" + "." * (79 - 26 - len(date)) +
                   "".join("." if c == " " else "a" for c in date) + ".")
        expected = recoloured_digits(golden("080509"), "e")
        self.expect_face(with_row(expected, 1, row, colours), "Tokyo's morning in yellow")
        self.assertIsNone(self.page.line_shown("option-line"))

    def test_the_date_in_the_browsers_language(self):
        self.only_in_chromium("the browser's language")
        # Words with letters the face's code page lacks give way to the date in numbers.
        for language, date in [("de-DE", "Dienstag 22 Dezember 2026"), ("ru-RU", "2026-12-22"),
                               ("ja-JP", "2026-12-22")]:
            with self.subTest(language=language):
                self.page.cdp("Emulation.setLocaleOverride", {})
                self.page.cdp("Emulation.setLocaleOverride", {"locale": language})
                self.open_with("date", FROZEN)
                row = " Time: 10:07:09" + " " * (79 - 15 - len(date)) + date
                colours = (".eeeee.aaaaaaaa" + "." * (79 - 15 - len(date)) +
                           "".join("." if c == " " else "a" for c in date) + ".")
                self.expect_face(with_row(golden("100709"), 1, row, colours),
                                 f"face with the date in {language}")

    def test_values_it_cannot_use_are_named_and_left_out(self):
        self.open_with("24-hour=yes&zone=Mars/Olympus&colour=purple&alarm=25:00&date",
                       FROZEN)
        line = wait_for(lambda: self.page.line_shown("option-line"))
        self.assertTrue(line, "no line names what was left out")
        for named in ("24-hour takes no value, but was given '24-hour=yes'",
                      "unknown time zone 'Mars/Olympus'", "unknown colour 'purple'",
                      "light-magenta", "alarm takes a time from 00:00 to 23:59, not '25:00'"):
            self.assertIn(named, line)
        # In the page's own words: its parameters, not the command line's options.
        self.assertNotIn("--", line)
        # The rest as asked: the date; and the default face, in the browser's zone.
        date = "Tuesday 22 December 2026"
        row = " Time: 10:07:09" + " " * (79 - 15 - len(date)) + date
        colours = (".eeeee.aaaaaaaa" + "." * (79 - 15 - len(date)) +
                   "".join("." if c == " " else "a" for c in date) + ".")
        self.expect_face(with_row(golden("100709"), 1, row, colours), "default face with its date")

    def test_a_parameter_it_does_not_know_is_named_but_not_the_trackers(self):
        # The parameters that sites add to follow their visitors are none of the clock's concern.
        self.open_with("24hour&timer=0&utm_source=news&UTM_Medium=mail&fbclid=x1&gclid=y2&"
                       "msclkid=z3&date&color=light-gray", FROZEN)
        line = wait_for(lambda: self.page.line_shown("option-line"))
        self.assertEqual("Left out: timer takes a duration from 1s to 99:59:59, such as 90s, 25m, "
                         "1h30m or 01:30:00, not '0'; unknown parameter '24hour'.", line)
        # The rest as asked: the date, and the digits in light grey.
        date = "Tuesday 22 December 2026"
        row = " Time: 10:07:09" + " " * (79 - 15 - len(date)) + date
        colours = (".eeeee.aaaaaaaa" + "." * (79 - 15 - len(date)) +
                   "".join("." if c == " " else "a" for c in date) + ".")
        self.expect_face(with_row(recoloured_digits(golden("100709"), "7"), 1, row, colours),
                         "the face with its date in light grey")

    def test_the_last_of_an_option_given_twice_holds_and_a_nul_is_no_end(self):
        # As on a command line, yellow holds over red. A zone cut short at its %00 would be a
        # good one.
        self.open_with("colour=red&colour=yellow&zone=Asia/Tokyo%00junk", FROZEN)
        line = wait_for(lambda: self.page.line_shown("option-line"))
        self.assertTrue(line, "no line names what was left out")
        self.assertIn("unknown time zone 'Asia/Tokyo", line)
        self.assertIn("junk'", line)
        self.expect_face(recoloured_digits(golden("100709"), "e"), "the default face in yellow")

    def test_world_clocks_read_from_the_canvas(self):
        # In Tokyo at 10:07:09 New York is still on Monday. A zone the browser lacks, and a
        # fifth zone, are named and left out; the one it lacks takes no line.
        page = self.page_in_zone("Asia/Tokyo")
        page.open(FROZEN, url=page.page_url + "?world=America/New_York,Mars/Olympus,"
                  "Asia/Tokyo=Office&world=Europe/London,Europe/Paris,Asia/Kolkata")
        line = wait_for(lambda: page.line_shown("option-line"))
        self.assertTrue(line, "no line names what was left out")
        for named in ("unknown time zone 'Mars/Olympus' (this browser does not know it)",
                      "world is taken at most 4 times"):
            self.assertIn(named, line)
        expected = golden("100709")
        for row, characters, colours in [
                (21, " New York   8:07 PM Mon", ".eee.eeee...aaaa.aa.aaa"),
                (23, " Office    10:07 AM", ".eeeeee....aaaaa.aa"),
                (25, " London     1:07 AM", ".eeeeee.....aaaa.aa"),
                (27, " Paris      2:07 AM", ".eeeee......aaaa.aa")]:
            expected = with_row_start(expected, row, characters, colours)
        self.page = page
        self.expect_face(expected, "face with four world clocks")

    def test_the_alarm_rings_its_tune_until_a_key(self):
        self.open_with("alarm=10:08", (2026, 12, 22, 10, 7, 58, 0), frozen=False)
        self.page.click_to_sound()
        tones = wait_for(lambda: self.page.tones() if len(self.page.tones()) >= 12 else None,
                         timeout=6.0)
        self.assertTrue(tones, f"no alarm: {self.page.tones()}")
        self.expect_tones(tones[:11], ALARM_NOTES[:11], "the alarm's tune", rest=0.025)
        hours, minutes, seconds, milliseconds = tones[0]["wall"]
        wall = ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds
        # 10:08:00 reads from 10:07:59.5 on; the alarm starts with the pass that reads it.
        self.assertTrue(10 * 3600000 + 8 * 60000 - 500 <= wall < 10 * 3600000 + 8 * 60000 + 500,
                        f"the alarm was scheduled at {tones[0]['wall']}")
        # A key stops it: the tones queued are cut short, none is queued after them, and the
        # question stays away.
        time.sleep(1.0)
        self.page.press("x")
        time.sleep(0.3)
        stopped = self.page.script("return __tones.length")
        time.sleep(4.5)
        self.assertEqual(self.page.script("return __tones.length"), stopped,
                         "tones were scheduled after the key")
        self.assertEqual(self.page.cells()[18 * 80 + 1][0], 0x0000AA, "the question showed")


class CountTests(PageTest):
    """The timer and the stopwatch, on the browser's own monotonic clock (the wall clock is
    faked, and stands still)."""

    def open_with(self, query):
        self.page.open(FROZEN, url=self.page.page_url + "?" + query)

    def digits(self):
        return six_digits(self.page.cells())

    def watch_digits(self, enough, timeout, read=six_digits):
        """Each change of the digits (as `read` gives them: digits_look for their colour too), in
        order, from what they show now, until `enough` of them or `timeout` seconds: read from
        the pictures the page wrote down, so that none is missed between two looks."""
        seen = []
        next_frame = max(self.page.frame_count() - 1, 0)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and not (seen and enough(seen)):
            for frame in self.page.frames_since(next_frame):
                next_frame += 1
                shown = read(frame)
                if "?" not in shown and (not seen or seen[-1] != shown):
                    seen.append(shown)
                    if enough(seen):
                        break
            time.sleep(0.05)
        return seen

    def expect_standing(self, seconds):
        """The digits do not change for `seconds`; gives what they show."""
        shown = self.digits()
        self.assertEqual(self.watch_digits(lambda seen: False, seconds), [shown])
        return shown

    def test_a_timer_counts_down_and_its_tune_rings_until_a_key(self):
        self.open_with("timer=3s")
        self.page.click_picture()  # lets the page sound
        seen = self.watch_digits(lambda seen: seen[-1] == "00:00:00", 8.0)
        self.assertEqual(seen[-1:], ["00:00:00"], seen)
        # The click may come after the first second; every second after it shows, one by one.
        expected = ["00:00:03", "00:00:02", "00:00:01", "00:00:00"]
        self.assertEqual(seen, expected[len(expected) - len(seen):], seen)
        self.assertGreaterEqual(len(seen), 3, seen)
        tones = wait_for(lambda: self.page.tones() if len(self.page.tones()) >= 3 else None, 3.0)
        self.assertTrue(tones, f"no tune: {self.page.tones()}")
        self.expect_tones(tones[:3], ALARM_NOTES[:3], "the timer's tune", rest=0.025)
        # R only stops it: nothing is scheduled after it, and the digits stay at zero.
        time.sleep(0.5)
        self.page.press("r")
        time.sleep(0.3)
        stopped = self.page.script("return __tones.length")
        # Left ringing, the next round would be queued within 2.5 s.
        self.assertEqual(self.expect_standing(3.0), "00:00:00")
        self.assertEqual(self.page.script("return __tones.length"), stopped,
                         "tones were scheduled after the key")
        self.assertEqual(self.page.cells()[18 * 80 + 1][0], 0x0000AA, "the question showed")

    def test_a_held_timer_is_dark_grey_and_a_run_out_one_flashes_until_a_key(self):
        # Never clicked, the page is silent, as browsers keep it: only the digits tell.
        self.open_with("timer=4s")
        counting = self.watch_digits(lambda seen: seen[-1] in ("00:00:03 b", "00:00:02 b"), 6.0,
                                     digits_look)
        self.assertIn(counting[-1:], (["00:00:03 b"], ["00:00:02 b"]), counting)
        self.page.press(" ")
        held = self.watch_digits(lambda seen: seen[-1].endswith(" 8"), 3.0, digits_look)
        self.assertIn(held[-1:], (["00:00:03 8"], ["00:00:02 8"], ["00:00:01 8"]),
                      f"not dark grey when held: {held}")
        self.expect_standing(1.5)
        self.page.press(" ")
        # Let go: light cyan again down to zero; then, run out, 00:00:00 and blank by turns.
        seen = self.watch_digits(lambda seen: seen[-1] == "dark", 8.0, digits_look)
        self.assertEqual(seen[-3:], ["00:00:01 b", "00:00:00 b", "dark"], seen)
        self.assertTrue(all(look.endswith(" b") for look in seen[1:-1]), seen)

        # Half a second each: about six turns in three seconds, and still going.
        first = self.page.frame_count()
        time.sleep(3.0)
        turns = [digits_look(frame) for frame in self.page.frames_since(first)]
        self.assertEqual(set(turns), {"00:00:00 b", "dark"}, turns)
        self.assertTrue(3 <= len(turns) <= 8, f"{len(turns)} turns in 3 s: {turns}")

        # A key stops the flashing, lit, and does nothing else.
        self.page.press("x")
        after = self.watch_digits(lambda seen: False, 2.5, digits_look)
        self.assertIn(after, (["00:00:00 b"], ["dark", "00:00:00 b"]),
                      f"still flashing after a key: {after}")
        self.assertEqual(self.page.cells()[18 * 80 + 1][0], 0x0000AA, "the question showed")

    def test_the_stopwatch_held_and_let_go_by_space_and_begun_again_by_r(self):
        self.open_with("stopwatch")
        seen = self.watch_digits(lambda seen: seen[-1] == "00:00:02", 6.0)
        self.assertEqual(seen[-2:], ["00:00:01", "00:00:02"], seen)
        self.page.press(" ")
        time.sleep(0.3)
        held = self.expect_standing(1.5)
        self.assertIn(held, ("00:00:02", "00:00:03"))
        self.page.press(" ")
        seen = self.watch_digits(lambda seen: len(seen) >= 2, 3.0)
        self.assertEqual(seen, [held, held[:7] + str(int(held[7]) + 1)])
        self.page.press("R")
        self.assertEqual(self.watch_digits(lambda seen: seen[-1] == "00:00:00", 2.0)[-1],
                         "00:00:00")

    def test_a_tap_on_the_digits_holds_the_count_and_elsewhere_asks(self):
        self.page.set_viewport(390, 844, 3, phone=True)
        self.open_with("timer=25m")
        self.assertEqual(self.watch_digits(lambda seen: seen[-1] == "00:24:58", 6.0)[-1],
                         "00:24:58")
        self.page.tap_cell(12, 40)
        time.sleep(0.6)  # a tap counts once no second one has come for 300 ms
        held = self.expect_standing(1.5)
        self.page.tap_cell(14, 5)
        self.assertEqual(self.watch_digits(lambda seen: len(seen) >= 2, 3.0)[-1],
                         held[:7] + str(int(held[7]) - 1))
        # Elsewhere, the question; its seconds count as the timer's.
        self.page.tap_cell(25, 10)
        question = wait_for(lambda: self.page.cells()[18 * 80 + 1][0] == 0xFFFFFF, 3.0)
        self.assertTrue(question, "no question after a tap below the digits")
        asked = self.digits()
        time.sleep(1.2)
        self.page.tap_cell(12, 40)  # No
        self.assertTrue(wait_for(lambda: self.page.cells()[18 * 80 + 1][0] == 0x0000AA, 3.0),
                        "the question stayed")
        back = self.digits()
        left = int(back[3:5]) * 60 + int(back[6:8])
        self.assertLessEqual(left, int(asked[3:5]) * 60 + int(asked[6:8]) - 1, (asked, back))

    def test_a_duration_it_cannot_use_and_a_timer_with_a_stopwatch(self):
        self.open_with("timer=soon")
        line = wait_for(lambda: self.page.line_shown("option-line"))
        self.assertEqual("Left out: timer takes a duration from 1s to 99:59:59, such as 90s, 25m, "
                         "1h30m or 01:30:00, not 'soon'.", line)
        self.expect_face(golden("100709"), "written face without the timer")
        self.open_with("timer=5m&stopwatch")
        line = wait_for(lambda: self.page.line_shown("option-line"))
        self.assertEqual("Left out: timer and stopwatch cannot be used together.", line)
        self.assertTrue(wait_for(lambda: self.digits() in ("00:05:00", "00:04:59", "00:04:58")),
                        f"not the timer: {self.digits()}")


def picture_size(page, width, height, ratio, expected_width, phone=False):
    """The picture's box in CSS pixels once the page is the size given and the picture
    `expected_width` device pixels wide, on a canvas of as many pixels of its own; None when it
    does not get so."""
    page.set_viewport(width, height, ratio, phone)
    return wait_for(lambda: page.script("""
        const picture = document.getElementById('picture');
        const box = picture.getBoundingClientRect();
        const [wanted, ratio] = arguments;
        return Math.abs(box.width * ratio - wanted) < 0.5 && picture.width === wanted &&
          Math.abs(picture.height - box.height * ratio) < 0.5 ? box : null;
    """, expected_width, ratio), timeout=2.0)


# The rows of the picture where its green lines across lie (the frame's top and bottom, rows 6
# and 8, and the rules of rows 18 and 28): one pixel thin, the eighth of each cell's 16.
LINES_ACROSS = {6: 87, 8: 119, 18: 279, 28: 439}


class PictureSizeTests(PageTest):
    def test_the_largest_size_that_fits(self):
        self.page.open(FROZEN)
        self.expect_face(golden("100709"), "face of 10:07:09")
        # Viewport width and height in CSS pixels, device pixels per CSS pixel, and the picture's
        # width in device pixels, the canvas's own. The note under the picture takes its line of
        # 28 CSS pixels. A whole multiple of the picture is kept where it fills 85% of the
        # room's limiting side.
        cases = [
            (700, 556, 1, 640),  # 1:1, 91% of the room's width
            (700, 530, 1, 640),  # 1:1 and the note just fit: 96% of the room's 502 pixels high
            (1400, 1100, 1, 1280),  # twice
            (1400, 1100, 2, 2560),  # four device pixels a pixel
            (900, 700, 1, 896),  # 1:1 would fill only 71% of the room's 672 pixels high
            (1000, 800, 1.5, 1280),  # twice, 85% of the room's 1500 device pixels across
            (500, 400, 1, 496),  # smaller than the picture
        ]
        for width, height, ratio, expected in cases:
            with self.subTest(width=width, height=height, ratio=ratio):
                box = picture_size(self.page, width, height, ratio, expected)
                self.assertTrue(box, f"the picture is not {expected} device pixels wide")
                self.assertAlmostEqual(box["height"] * ratio, expected * 3 // 4, delta=0.5)
                self.assertAlmostEqual(box["x"] * 2 + box["width"], width, delta=1)

    def open_full_screen(self, width, height, ratio):
        """The page on a screen of its size (a page in fullscreen), with its sound on, so that no
        note under the picture takes room from it."""
        self.only_in_chromium("a screen of the page's size")
        self.page.set_viewport(width, height, ratio)
        self.page.open(FROZEN)
        self.expect_face(golden("100709"), "face of 10:07:09")
        self.page.press("x")
        self.assertTrue(wait_for(lambda: self.page.line_shown("sound-note") is None),
                        "the note about sound stays after a key")

    def test_the_picture_fills_the_screens_people_leave_it_on(self):
        # Laptops, small panels, a TV and a large monitor (in CSS pixels, at 2 device pixels to
        # each): where the picture shows on the screen, in device pixels, as x, y, width and
        # height, read from the rules and the frame's lines in a screenshot. A whole multiple
        # where it fills 85% of the screen's height; otherwise the screen's height, its shape
        # kept, in the middle.
        cases = [
            (1366, 768, 1, (171, 0, 1024, 768)),  # 1x would fill only 62% of the height
            (1600, 900, 1, (200, 0, 1200, 900)),
            (1280, 800, 1, (107, 0, 1066, 800)),
            (1024, 600, 1, (112, 0, 800, 600)),
            (800, 480, 1, (80, 0, 640, 480)),
            (1920, 1080, 1, (320, 60, 1280, 960)),  # 2x fills 89%: kept
            (1280, 720, 2, (320, 0, 1920, 1440)),  # 2560x1440: 3x
        ]
        for width, height, ratio, expected in cases:
            with self.subTest(width=width, height=height, ratio=ratio):
                self.open_full_screen(width, height, ratio)
                x, y, picture_width, picture_height = expected
                box = picture_size(self.page, width, height, ratio, picture_width)
                self.assertTrue(box, f"the canvas is not {picture_width} pixels wide")
                lines = self.page.green_lines()
                self.assertEqual((lines["width"], lines["height"]),
                                 (width * ratio, height * ratio))
                self.assertEqual(len(lines["bands"]), 4, "not the four green lines across")
                # Each line's middle, weighed by its ink, lies half a pixel of the picture below
                # the top of its row of pixels.
                middles = []
                for band in lines["bands"]:
                    rows = range(band["top"] - 1, band["end"] + 1)
                    inks = [sum(lines["rows"][row][:2]) for row in rows]
                    middles.append(sum(row * ink for row, ink in zip(rows, inks)) / sum(inks)
                                   + 0.5)
                scale = (middles[-1] - middles[0]) / (LINES_ACROSS[28] - LINES_ACROSS[6])
                top = middles[0] - (LINES_ACROSS[6] + 0.5) * scale
                # The rule of row 28 goes across the whole picture.
                _, _, first, last = max(lines["rows"][lines["bands"][-1]["top"]:
                                                      lines["bands"][-1]["end"]],
                                        key=lambda row: row[0] + row[1])
                seen = (first, round(top), last + 1 - first, round(480 * scale))
                for got, wanted in zip(seen, expected):
                    self.assertLessEqual(abs(got - wanted), 1, f"the picture shows at {seen}")

    def test_a_window_larger_than_its_screen_costs_what_the_screen_shows(self):
        # A window of 1920x1080 on a laptop's screen of 1366x768: the picture the screen would
        # show full screen, 1024x768 pixels, in the middle of the window.
        self.only_in_chromium("a screen smaller than the page")
        self.page.open(FROZEN)
        self.expect_face(golden("100709"), "face of 10:07:09")
        self.page.set_viewport(1920, 1080, screen=(1366, 768))
        box = wait_for(lambda: self.page.script(
            "const picture = document.getElementById('picture');"
            "return [picture.width, picture.height].join('x') === '1024x768' ? "
            "picture.getBoundingClientRect() : null"))
        self.assertTrue(box, "the canvas is not the screen's 1024x768")
        self.assertEqual((box["width"], box["height"]), (1024, 768))
        self.assertAlmostEqual(box["x"], 448, delta=0.5)
        self.expect_face(golden("100709"), "face of 10:07:09 on the smaller screen")

    def test_a_thin_line_keeps_one_weight_at_a_scale_that_is_not_whole(self):
        # At 1.67 device pixels a picture pixel, and at a phone's 1.83, the nearest device pixels
        # would draw some of the lines across two pixels thick and others one. Each green line
        # across (the frame's top and bottom but for their corners, the rules) has one weight of
        # ink along all of its length, the scale's, with at most one blended pixel at each edge;
        # so have the frame's two lines down, two pixels of the picture thick, on every row.
        for width, height, ratio, scale in [(1280, 800, 1, 1066 / 640), (390, 844, 3, 1170 / 640)]:
            with self.subTest(width=width, height=height, ratio=ratio):
                self.open_full_screen(width, height, ratio)
                box = wait_for(lambda: self.page.script(
                    "const picture = document.getElementById('picture');"
                    "return picture.width === arguments[0] ? picture.getBoundingClientRect() "
                    ": null", round(640 * scale)))
                self.assertTrue(box, "the canvas is not at the size expected")
                left = round(box["x"] * ratio)
                lines = self.page.green_lines()
                self.assertEqual(len(lines["bands"]), 4, "not the four green lines across")
                for row, band in zip(LINES_ACROSS, lines["bands"]):
                    columns = band["columns"][left + round(8 * scale) + 1:
                                              left + round(632 * scale) - 1]
                    weights = sorted(ink for ink, _ in columns)
                    self.assertLess(abs(weights[0] - scale) + abs(weights[-1] - scale), 0.1,
                                    f"the line across row {row} weighs from {weights[0]:.2f} to "
                                    f"{weights[-1]:.2f} device pixels, not {scale:.2f}")
                    self.assertLessEqual(max(partly for _, partly in columns), 2,
                                         f"the line across row {row} is blurred")
                top = round(box["y"] * ratio)
                for half, column in enumerate((1, 80)):
                    weights = sorted(lines["rows"][y][half]
                                     for y in range(top + round(97 * scale),
                                                    top + round(110 * scale)))
                    self.assertLess(abs(weights[0] - 2 * scale) + abs(weights[-1] - 2 * scale),
                                    0.1, f"the frame's line down column {column} weighs from "
                                    f"{weights[0]:.2f} to {weights[-1]:.2f} device pixels, not "
                                    f"{2 * scale:.2f}")

    def test_a_double_click_toggles_fullscreen(self):
        if not self.page.goes_fullscreen:
            self.skipTest("this headless browser denies every request for fullscreen")
        self.page.open(FROZEN)
        self.expect_face(golden("100709"), "face of 10:07:09")

        def fullscreen():
            return self.page.script("return document.fullscreenElement !== null")

        self.page.double_click_picture()
        self.assertTrue(wait_for(fullscreen, timeout=2.0), "no fullscreen after a double click")
        # The clock answers in fullscreen. (Whether a real Esc would leave fullscreen first is
        # the browser's choice; a test's keys never do.)
        self.page.press("Escape")
        self.expect_face(question_face(), "exit question in fullscreen")
        self.page.press("n")
        self.expect_face(golden("100709"), "face after n")
        self.page.double_click_picture()
        self.assertTrue(wait_for(lambda: not fullscreen(), timeout=2.0),
                        "still fullscreen after a second double click")


class TouchTests(PageTest):
    """A phone of 390x844 CSS pixels, three device pixels to each, unless a test says other."""

    def setUp(self):
        super().setUp()
        self.open_on(390, 844, 3)

    def open_on(self, width, height, ratio):
        # The page is opened on the screen it is to show on: a phone does not change its pixels
        # under a page, and Chromium's phone tells the page of no such change.
        self.page.set_viewport(width, height, ratio, phone=True)
        self.page.open(FROZEN)
        self.expect_face(self.clock_face(), "face of 10:07:09")

    def clock_face(self):
        """The face of 10:07:09 as the phone shows it: a tap, not Esc, asks the question."""
        return self.on_phone(golden("100709"))

    def expect_line(self, element_id, touch_text, other_text):
        # Only Chromium can be a phone; Firefox keeps its mouse, and says so.
        wanted = touch_text if self.page.emulates_touch_screen else other_text
        self.assertEqual(wait_for(lambda: self.page.line_shown(element_id)), wanted)

    def test_taps_ask_answer_and_start_the_clock_again(self):
        self.expect_line("sound-note", TAP_SOUND_NOTE, SOUND_NOTE)
        # A tap on the clock asks the question, and lets the page start sound.
        self.page.tap_cell(12, 40)
        self.expect_face(question_face(), "exit question after a tap")
        self.expect_tones(self.tones_after(0), RISING, "the question's rising tones")
        self.assertIsNone(self.page.line_shown("sound-note"))

        # Anywhere but on Yes is No: the N, and beside the picture, under it.
        box = self.page.picture_box()
        for what, tap in [("the N", lambda: self.page.tap_cell(19, 21)),
                          ("below the picture", lambda: self.page.tap(
                              195, box["y"] + box["height"] + 40))]:
            with self.subTest(tap=what):
                before = len(self.page.tones())
                tap()
                self.expect_face(self.clock_face(), f"clock after a tap on {what}")
                self.expect_tones(self.tones_after(before)[-3:], DECLINE,
                                  f"the falling tones after a tap on {what}")
                self.page.tap_cell(25, 10)
                self.expect_face(question_face(), f"exit question again after {what}")

        before = len(self.page.tones())
        self.page.tap_cell(19, 17)  # the e of Yes
        self.expect_line("restart-line", TAP_RESTART_LINE, RESTART_LINE)
        self.expect_face(blank_face(), "blank canvas after a tap on Yes", timeout=1.0)
        self.expect_tones(self.page.tones()[before:], FAREWELL, "the farewell")

        self.page.tap_cell(12, 40)
        self.expect_face(self.clock_face(), "clock started again by a tap")
        self.assertIsNone(self.page.line_shown("restart-line"))

    def test_yes_and_no_are_each_a_fingers_target(self):
        # 44 CSS pixels each way, the usual touch guideline: a square that holds the word, on its
        # side of the middle of the two blanks between Yes and No, and centred on the row. Two
        # opposite corners of each square; the picture is measured once the question shows, as
        # the note on sound has left the page by then.
        for word, corner in [("Yes", 0.5), ("Yes", 43.5), ("No", 0.5), ("No", 43.5)]:
            with self.subTest(word=word, corner=corner):
                self.page.tap_cell(12, 40)
                self.expect_face(question_face(), "exit question")
                box = self.page.picture_box()
                cell_width, cell_height = box["width"] / 80, box["height"] / 30
                between = box["x"] + 19 * cell_width
                left, first, last = (between - 44, 16, 18) if word == "Yes" else (between, 21, 22)
                self.assertLessEqual(left, box["x"] + (first - 1) * cell_width)
                self.assertGreaterEqual(left + 44, box["x"] + last * cell_width)
                top = box["y"] + 18.5 * cell_height - 22
                before = len(self.page.tones())
                self.page.tap(left + corner, top + corner)
                if word == "No":
                    self.expect_face(self.clock_face(), "clock after a tap on No's target")
                    self.expect_tones(self.tones_after(before)[-3:], DECLINE,
                                      "the falling tones after a tap on No's target")
                    continue
                self.expect_face(blank_face(), "blank canvas after a tap on Yes's target")
                self.expect_line("restart-line", TAP_RESTART_LINE, RESTART_LINE)
                self.page.tap_cell(12, 40)
                self.expect_face(self.clock_face(), "clock started again by a tap")

    def test_a_double_tap_toggles_fullscreen_and_is_no_key(self):
        def fullscreen():
            return self.page.script("return document.fullscreenElement !== null")

        # A browser that denies fullscreen still takes a double tap for no key.
        box = self.page.picture_box()
        x, y = box["x"] + box["width"] / 2, box["y"] + box["height"] / 2
        self.page.double_tap(x, y)
        if self.page.goes_fullscreen:
            self.assertTrue(wait_for(fullscreen, timeout=2.0), "no fullscreen after a double tap")
        time.sleep(1.0)  # longer than a tap waits for a second one
        self.expect_face(self.clock_face(), "the clock, untouched by a double tap", timeout=1.0)
        self.assertEqual(self.page.tones(), [])
        self.page.double_tap(x, y)
        if self.page.goes_fullscreen:
            self.assertTrue(wait_for(lambda: not fullscreen(), timeout=2.0),
                            "still fullscreen after a second double tap")
        time.sleep(1.0)
        self.expect_face(self.clock_face(), "the clock after a second double tap", timeout=1.0)
        self.assertEqual(self.page.tones(), [])

    def test_the_picture_fills_a_phone_or_a_tablet(self):
        # Viewport width and height in CSS pixels, device pixels per CSS pixel, and the picture's
        # width in device pixels: each fills its screen's narrower way.
        cases = [
            (390, 844, 3, 1170),  # a phone upright: 1.83 device pixels a pixel
            (390, 844, 1, 390),  # the same at one device pixel to a CSS pixel: 0.61
            (844, 390, 3, 1560),  # a phone on its side: 2.44
            (820, 1180, 2, 1640),  # a tablet upright: 2.56
        ]
        for width, height, ratio, expected in cases:
            with self.subTest(width=width, height=height, ratio=ratio):
                self.open_on(width, height, ratio)
                self.page.press("x")  # sound on: the note under the picture goes
                self.assertTrue(wait_for(lambda: self.page.line_shown("sound-note") is None))
                box = picture_size(self.page, width, height, ratio, expected, phone=True)
                self.assertTrue(box, f"the picture is not {expected} device pixels wide")
                self.assertAlmostEqual(box["height"] * ratio, expected * 3 // 4, delta=0.5)
                self.assertGreaterEqual(max(box["width"] / width, box["height"] / height), 0.9)
                self.assertAlmostEqual(box["x"] * 2 + box["width"], width, delta=1)
                self.assertAlmostEqual(box["y"] * 2 + box["height"], height, delta=1)

    def test_thin_lines_stay_at_one_device_pixel_to_a_css_pixel(self):
        # A picture 0.61 times its size: its one-pixel lines must not fall between the screen's
        # pixels. The green rules of rows 18 and 28, and the strip's frame: its lines across on
        # rows 6 and 8, and down at columns 1 and 80 on row 7.
        self.open_on(390, 844, 1)
        box = picture_size(self.page, 390, 844, 1, 390, phone=True)
        self.assertTrue(box, "the picture is not the phone's width")
        scale = box["height"] / 480
        top = int(box["y"])
        shot = self.page.screenshot_rows(top, int(box["y"] + box["height"]) + 1)
        self.assertEqual(shot["width"], 390)

        def green(pixel):
            red, green_level, blue = pixel
            return green_level >= 32 and red * 2 < green_level and blue * 2 < green_level

        def band(row):
            first = int(box["y"] + (row - 1) * 16 * scale) - top
            end = int(box["y"] + row * 16 * scale) + 1 - top
            return shot["rows"][max(first, 0):end]

        for row in (6, 8, 18, 28):
            with self.subTest(rule=row):
                across = max(sum(map(green, line)) for line in band(row))
                self.assertGreaterEqual(across, 0.95 * 390, f"no green line across row {row}")
        for column in (1, 80):
            with self.subTest(frame_column=column):
                lines = band(7)
                left = int(box["x"] + (column - 1) * 8 * scale)
                right = min(int(box["x"] + column * 8 * scale) + 1, shot["width"])
                down = max(sum(green(line[x]) for line in lines) for x in range(left, right))
                self.assertGreaterEqual(down, 0.9 * len(lines),
                                        f"no green line down column {column}")


class ServedTests(PageTest):
    """The page served on the loopback, as from a web server."""

    def setUp(self):
        super().setUp()
        self.server = ServedPage(page_folder(PAGE))
        self.addCleanup(self.server.stop)

    def test_installed_and_opened_again_with_no_network(self):
        self.page.open(FROZEN, url=self.server.url + "index.html")
        self.expect_face(golden("100709"), "face of the served page")
        if self.page.name == "chromium":
            manifest = wait_for(lambda: self.page.cdp("Page.getAppManifest").get("data"))
            self.assertEqual(self.page.cdp("Page.getAppManifest")["errors"], [])
            self.assertIn('"display": "fullscreen"', manifest)
            self.assertEqual(self.page.cdp("Page.getInstallabilityErrors")["installabilityErrors"],
                             [])
        # The service worker has kept every file once it controls the page.
        kept = wait_for(lambda: self.page.script_async("""
            const done = arguments[arguments.length - 1];
            if (!navigator.serviceWorker.controller) {
              done(null);
              return;
            }
            caches.keys()
              .then((names) => Promise.all(names.map((name) => caches.open(name)
                .then((cache) => cache.keys()))))
              .then((lists) => done(lists.flat().map((request) => request.url)));
        """), timeout=10.0)
        files = ["index.html", "page.js", "page_sound.js", "screen_awake.js", "page_taps.js",
                 "page_settings.js", "blockclock.js",
                 "manifest.webmanifest", "blockclock-192.png", "blockclock-512.png"]
        self.assertEqual(sorted(kept or []), sorted(self.server.url + name for name in files))

        self.server.stop()
        self.page.reload()
        self.expect_face(golden("100709"), "face of the page with no server")
        # The folder's own address is the page too.
        self.page.open(FROZEN, url=self.server.url)
        self.expect_face(golden("100709"), "face of the folder with no server")
        self.assertEqual(self.page.console_errors(), [])

    def test_the_sites_other_pages_stay_their_own(self):
        # The clock at the root of a site with pages of its own, beside it and below it.
        site = tempfile.mkdtemp(prefix="blockclock-site-")
        self.addCleanup(shutil.rmtree, site)
        shutil.copytree(page_folder(PAGE), site, dirs_exist_ok=True)
        os.makedirs(os.path.join(site, "blog"))
        for name, title in [("other.html", "other"), ("blog/index.html", "blog")]:
            with open(os.path.join(site, name), "w", encoding="utf-8") as page:
                page.write(f"<!DOCTYPE html><title>{title}</title>")
        server = ServedPage(site)
        self.addCleanup(server.stop)
        self.page.open(FROZEN, url=server.url + "index.html")
        self.expect_face(golden("100709"), "face of the served page")
        self.assertTrue(wait_for(lambda: self.page.script(
            "return navigator.serviceWorker.controller !== null"), timeout=10.0),
            "no service worker took the page")
        for address, title in [("other.html", "other"), ("blog/", "blog"),
                               ("blog/index.html", "blog"), ("index.html?24-hour", "blockclock")]:
            with self.subTest(address=address):
                self.page.open(FROZEN, url=server.url + address)
                self.assertEqual(wait_for(lambda: self.page.script("return document.title")),
                                 title)

    def test_no_console_errors_through_the_clock_and_back(self):
        # The browser's own wake lock, whether it grants it or not.
        self.page.open(FROZEN, url=self.server.url + "index.html", wake_lock="real")
        self.expect_face(golden("100709"), "face of the served page")
        self.page.click_picture()
        self.page.press("Escape")
        self.expect_face(question_face(), "exit question")
        self.page.press("y")
        self.assertEqual(wait_for(lambda: self.page.line_shown("restart-line")), RESTART_LINE)
        self.page.press("x")
        self.expect_face(golden("100709"), "clock started again")
        self.assertEqual(self.page.console_errors(), [])


def top_row(time_text, zone, date):
    """Row 1 with the Time line, the zone's name after it (when given) and the date at the right,
    and its colours."""
    left = " Time: " + time_text + (" " + zone if zone else "")
    colours = ".eeeee." + "a" * len(time_text) + ("." + "e" * len(zone) if zone else "")
    gap = 79 - len(left) - len(date)
    return (left + " " * gap + date,
            colours + "." * gap + "".join("." if c == " " else "a" for c in date) + ".")


# The last second of 22 December 2026 in the browser's zone (UTC), which has two golden faces.
LAST_SECOND = (2026, 12, 22, 23, 59, 59, 0)


class KeptOptionsTests(PageTest):
    """The options of the last address that gave any, kept in the browser for a page opened
    with none, as an installed page is (its manifest starts index.html without a query)."""

    def open_at(self, query="", url=None):
        address = (url or self.page.page_url) + ("?" + query if query else "")
        self.page.open(LAST_SECOND, url=address)

    def test_a_page_opened_again_without_options_keeps_them(self):
        self.open_at("24-hour&colour=yellow")
        face = recoloured_digits(golden("235959-24-hour"), "e")
        self.expect_face(face, "24-hour face in yellow")
        # The browser ends and starts again on the same profile, as at the next day's start.
        self.page.restart()
        self.open_at()
        self.expect_face(face, "24-hour face in yellow, kept")
        self.assertIsNone(self.page.line_shown("option-line"))

    def test_an_address_with_options_replaces_them_and_default_forgets_them(self):
        date_face = with_row(golden("235959"), 1, *top_row("23:59:59", "", "Tuesday 22 December 2026"))
        for query, face, name in [
                ("24-hour", golden("235959-24-hour"), "24-hour face"),
                ("date", date_face, "face with the date and no 24 hours"),
                ("", date_face, "face with the date, kept"),
                # A query with none of the clock's options is none.
                ("from=home", date_face, "face with the date, kept past another query"),
                ("default", golden("235959"), "default face"),
                ("", golden("235959"), "default face, kept")]:
            with self.subTest(query=query):
                self.open_at(query)
                self.expect_face(face, f"{name} at ?{query}")

    def test_the_folders_address_and_its_index_are_one_page(self):
        # Installed from the folder's address, the page starts at index.html.
        server = ServedPage(page_folder(PAGE))
        self.addCleanup(server.stop)
        self.open_at("24-hour", url=server.url)
        self.expect_face(golden("235959-24-hour"), "24-hour face of the served folder")
        self.open_at(url=server.url + "index.html")
        self.expect_face(golden("235959-24-hour"), "24-hour face of the served index.html")


class SettingsViewTests(PageTest):
    """The settings view: S or a long press opens it over the clock; Apply starts the clock again
    with what it shows, as an address with those options would, and keeps them."""

    def view_state(self):
        """Whether the view is open, where the keyboard's focus is (the name of a control of the
        view, a button's value, "view" for the view itself, "page" elsewhere), and what the
        points of the picture show: "picture" when every point shows the picture."""
        return self.page.script("""
            const view = document.getElementById('settings');
            const focus = document.activeElement;
            const box = document.getElementById('picture').getBoundingClientRect();
            let shown = 'picture';
            for (const [x, y] of [[0.5, 0.5], [0.1, 0.1], [0.9, 0.9], [0.1, 0.9], [0.9, 0.1]]) {
              const there = document.elementFromPoint(box.x + x * box.width,
                                                      box.y + y * box.height);
              if (there && there.id !== 'picture') {
                shown = there.closest('#settings') ? 'view' : there.tagName;
              }
            }
            const where = !view.contains(focus) ? 'page'
              : focus === view ? 'view' : focus.name || focus.value;
            return {open: view.open, focus: where, shown};
        """)

    def expect_view(self, open_, focus=None):
        state = wait_for(lambda: (lambda now: now if now["open"] == open_ else None)(
            self.view_state()), timeout=3.0)
        self.assertTrue(state, f"the view is not {'open' if open_ else 'closed'}: "
                               f"{self.view_state()}")
        self.assertEqual(state["shown"], "view" if open_ else "picture", state)
        if focus:
            self.assertEqual(state["focus"], focus, state)
        return state

    def expect_face_stays(self, face, name, seconds):
        """`face` shows now, and so does every picture the page shows for `seconds` more."""
        self.expect_face(face, name)
        first = self.page.frame_count()
        time.sleep(seconds)
        for frame in self.page.frames_since(first):
            differences = face_differences(frame, face, BOOK, range(1, 31))
            self.assertEqual(differences, "", f"the page showed another picture than the {name}")
        self.assertEqual(face_differences(self.page.cells(), face, BOOK, range(1, 31)), "",
                         f"the {name} did not stay")

    def test_the_view_is_absent_while_the_clock_simply_runs(self):
        self.page.open(FROZEN, frozen=False)
        for _ in range(3):
            self.expect_view(False)
            time.sleep(1.0)
        self.page.press("x", "Escape")
        self.assertTrue(wait_for(lambda: self.page.cells()[18 * 80 + 1][0] == 0xFFFFFF),
                        "no question")
        self.expect_view(False)
        self.page.press("n")
        time.sleep(0.5)
        self.expect_view(False)

    def test_by_keys(self):
        self.page.open(LAST_SECOND)
        self.expect_face(golden("235959"), "default face")
        self.page.press("s")
        self.expect_view(True, focus="24-hour")
        zones = self.page.script("return [...document.querySelector('#settings select[name=zone]')"
                                 ".options].map((option) => option.value)")
        self.assertEqual(zones[0], "", "the browser's own zone is not the first")
        self.assertIn("Asia/Tokyo", zones)
        self.assertGreater(len(zones), 300, "not the browser's list of zones")
        # Esc closes the view, and the clock never sees it: no question.
        self.page.press("Escape")
        self.expect_view(False)
        self.expect_face_stays(golden("235959"), "default face after Esc in the view", 1.0)
        # The keys are the clock's again.
        self.page.press("Escape")
        self.assertTrue(wait_for(lambda: self.page.cells()[18 * 80 + 1][0] == 0xFFFFFF),
                        "no question for an Esc once the view closed")
        self.page.press("n")
        self.expect_face(golden("235959"), "default face after n")

        # London's time (UTC's in December) in yellow, and an alarm; Enter in a field applies
        # them. (Firefox's driver sends a Space or an Enter that activates no button or check
        # box: those are tapped below.)
        self.page.press("s")
        self.expect_view(True, focus="24-hour")
        # Chromium's time field moves on to the next part by itself, Firefox's at a Tab.
        alarm_keys = {"chromium": [*"0730A"], "firefox": ["0", "7", "Tab", "3", "0", "Tab", "A"]}
        self.page.press("Tab", "Tab", *"Europe/London", "Tab", *"yellow", "Tab",
                        *alarm_keys[self.page.name])
        chosen = self.page.script(
            "const form = document.querySelector('#settings form');"
            "return ['zone', 'colour', 'alarm'].map((name) => form.elements.namedItem(name).value)")
        self.assertEqual(chosen, ["Europe/London", "yellow", "07:30"])
        self.page.press("Enter")
        self.expect_view(False)
        face = recoloured_digits(golden("235959"), "e")
        face = with_row(face, 1, *top_row("23:59:59", "Europe/London", ""))
        self.expect_face(face, "face in London, in yellow")
        self.assertIsNone(self.page.line_shown("option-line"))
        # As an address with them would; and kept for a page opened without options.
        self.assertEqual(self.page.script("return location.search"),
                         "?zone=Europe/London&colour=yellow&alarm=07:30")
        self.page.open(LAST_SECOND)
        self.expect_face(face, "face as set, kept")
        self.page.press("s")
        self.expect_view(True)
        self.assertEqual(self.page.script(
            "const form = document.querySelector('#settings form');"
            "return ['zone', 'colour', 'alarm'].map((name) => form.elements.namedItem(name).value)"),
            ["Europe/London", "yellow", "07:30"], "the view does not show the options kept")

    def test_a_screen_reader_finds_each_control_by_its_name(self):
        self.only_in_chromium("the accessibility tree")
        self.page.open(LAST_SECOND)
        self.expect_face(golden("235959"), "default face")
        self.page.press("s")
        self.expect_view(True, focus="24-hour")
        nodes = self.page.cdp("Accessibility.getFullAXTree")["nodes"]
        named = {(node["role"]["value"], node.get("name", {}).get("value", ""))
                 for node in nodes if not node.get("ignored") and
                 node["role"]["value"] not in ("option", "StaticText", "InlineTextBox")}
        for role, name in [("dialog", "Settings"), ("checkbox", "24-hour clock"),
                           ("checkbox", "Date"), ("combobox", "Time zone"),
                           ("combobox", "Colour"), ("InputTime", "Alarm"),
                           ("group", "Count"), ("radio", "None"), ("radio", "Timer"),
                           ("radio", "Stopwatch"), ("textbox", "Timer's length"),
                           ("button", "Apply"), ("button", "Cancel"),
                           ("button", "Default face")]:
            with self.subTest(role=role, name=name):
                self.assertIn((role, name), named)
        # Behind the view the page is out of reach while it shows.
        self.assertNotIn(("image", "blockclock: the time in big digits"), named)

    def test_by_touch(self):
        # Only Chromium can be a phone; Firefox's taps are touches all the same.
        self.page.set_viewport(390, 844, 3, phone=True)
        self.page.open(LAST_SECOND, url=self.page.page_url + "?stopwatch")
        self.assertTrue(wait_for(lambda: six_digits(self.page.cells()) == "00:00:02", 6.0),
                        "the stopwatch does not count")
        # Held on the big digits, where a tap would hold the count: it opens the view, and its
        # lift is no tap, neither on the clock nor on the view that came under it.
        box = self.page.picture_box()
        self.page.long_press(box["x"] + box["width"] / 2, box["y"] + box["height"] * 13 / 30, 1.2)
        self.expect_view(True, focus="24-hour")
        counted = six_digits(self.page.cells())
        self.assertTrue(wait_for(lambda: six_digits(self.page.cells()) != counted, 3.0),
                        f"the count stopped at {counted}: the long press was a tap")
        self.assertEqual(self.page.script(
            "return [...document.querySelectorAll('#settings input')]"
            ".filter((input) => input.checked).map((input) => input.value)"), ["stopwatch"],
            "the long press's lift changed the view")

        # Taps on the view are the view's: the 24-hour face without a count.
        self.page.tap_element("#settings input[name='24-hour']")
        self.page.tap_element("#settings input[name=count][value='']")
        self.page.tap_element("#settings button[value=apply]")
        self.expect_view(False)
        # The stopwatch's program is gone for good: it draws no second more.
        twenty_four_hour = self.on_phone(golden("235959-24-hour"))
        self.expect_face_stays(twenty_four_hour, "24-hour face set by taps", 2.5)
        self.assertEqual(self.page.script("return location.search"), "?24-hour")

        # Cancel leaves the clock as it was; and a tap means what it meant.
        self.page.long_press(box["x"] + box["width"] / 2, box["y"] + box["height"] / 2, 1.2)
        self.expect_view(True)
        self.page.tap_element("#settings input[name=date]")
        self.page.tap_element("#settings button[value=cancel]")
        self.expect_view(False)
        self.expect_face_stays(twenty_four_hour, "24-hour face after Cancel", 1.0)
        self.page.tap_cell(25, 10)
        self.assertTrue(wait_for(lambda: self.page.cells()[18 * 80 + 1][0] == 0xFFFFFF, 3.0),
                        "no question after a tap on the clock")
        self.page.tap_cell(25, 10)
        self.expect_face(twenty_four_hour, "24-hour face after No")

        # Default face forgets the options.
        self.page.long_press(box["x"] + box["width"] / 2, box["y"] + box["height"] / 2, 1.2)
        self.expect_view(True)
        self.page.tap_element("#settings button[value=default]")
        self.expect_view(False)
        self.expect_face(self.on_phone(golden("235959")), "default face")
        self.assertEqual(self.page.script("return location.search"), "")
        self.page.open(LAST_SECOND)
        self.expect_face(self.on_phone(golden("235959")), "default face, kept")


def main():
    global PAGE, FACES, BROWSER
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True, help="the built index.html")
    parser.add_argument("--faces", required=True, help="the golden faces' folder")
    parser.add_argument("--browser", choices=["chromium", "firefox"], default="chromium")
    arguments, rest = parser.parse_known_args()
    PAGE = arguments.page
    FACES = arguments.faces
    BROWSER = arguments.browser
    why = browser_missing()
    if why:
        print(f"skipped: {why}")
        sys.exit(SKIPPED)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
