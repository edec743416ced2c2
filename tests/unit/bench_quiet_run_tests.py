#!/usr/bin/env python3
"""When bench/compare_clocks.py starts its quiet run: never where the hourly chime would fall
inside it. Run as a test: python3 tests/unit/bench_quiet_run_tests.py"""

import importlib.util
import os
import unittest

BENCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench",
                     "compare_clocks.py")
spec = importlib.util.spec_from_file_location("compare_clocks", BENCH)
compare_clocks = importlib.util.module_from_spec(spec)
spec.loader.exec_module(compare_clocks)

# 2026-12-22 10:00:00 UTC, a top of the hour.
TEN = 1797933600.0


class QuietStart(unittest.TestCase):
    def test_a_run_starts_now_unless_a_chime_falls_inside_it(self):
        # (label, now, span, the start, or None for a refusal), written out by hand.
        cases = [
            ("a minute from 10:10:00", TEN + 600, 90, TEN + 600),
            ("ends just before 10:59:59.5, where the chime's passes begin",
             TEN + 3500, 99.4, TEN + 3500),
            ("ends just after 10:59:59.5", TEN + 3500, 99.6, TEN + 3601.5),
            ("a minute from 10:59:00 waits for the chime to pass", TEN + 3540, 90, TEN + 3601.5),
            ("from 10:59:59.7 the first pass reads 11:00:00 and chimes", TEN + 3599.7, 90,
             TEN + 3601.5),
            ("from 11:00:00.6 the first pass reads 11:00:01", TEN + 3600.6, 90, TEN + 3600.6),
            ("the longest run that fits between two chimes", TEN + 1800, 3597.9, TEN + 3601.5),
            ("an hour cannot keep clear of a chime", TEN + 600, 3600, None),
            ("nor quite an hour", TEN + 1.5, 3598, None),
        ]
        for label, now, span, start in cases:
            with self.subTest(label):
                self.assertEqual(compare_clocks.quiet_start(now, span), start)

    def test_a_chime_is_the_next_one_until_its_passes_are_over(self):
        self.assertEqual(compare_clocks.next_chime(TEN + 3540), TEN + 3600)
        self.assertEqual(compare_clocks.next_chime(TEN + 0.4), TEN)
        self.assertEqual(compare_clocks.next_chime(TEN + 0.6), TEN + 3600)
        self.assertEqual(compare_clocks.clock_text(TEN + 3601.5), "11:00:01 UTC")


if __name__ == "__main__":
    unittest.main()
