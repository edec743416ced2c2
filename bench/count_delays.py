#!/usr/bin/env python3
"""How late each new second of a count reaches the terminal, and how often a counting clock wakes.

Runs `blockclock --mute --stopwatch` and `blockclock --mute --timer 1h` at once, each on a pty of
this script's own, not drawn anywhere: each burst of a clock's output is timed as it arrives,
which is when a terminal would have it to show. Once a clock has started, the script sends it R
at an instant it notes on CLOCK_BOOTTIME, the clock the count is kept on: from there the count's
seconds are due every whole second. R is sent at the wall clock's whole second, so that the
count's seconds fall half a second from the time of day's, which are due at its half seconds and
are not counted here. The delays are measured from the moment R was written, so they include the
time the key takes to reach the clock (a few tens of microseconds): they are upper bounds.

Measured for each clock: the delay of each count second after it is due (median and worst), the
seconds never seen within 0.3 s of being due, how soon R's 00:00:00 came, and the wake-ups a
second (the clock's voluntary context switches; two are expected, one for the time of day's
second and one for the count's).

Usage: bench/count_delays.py [--seconds N] [--binary PATH]
"""

import argparse
import os
import statistics
import sys
import time

from compare_clocks import PtyClock

WIDTH, HEIGHT = 80, 30


def boot_time():
    return time.clock_gettime(time.CLOCK_BOOTTIME)


class CountingClock(PtyClock):
    """One clock on a pty; each burst of its output is timed on CLOCK_BOOTTIME as it arrives."""

    def __init__(self, binary, arguments):
        super().__init__(f"{binary} {arguments}", timer=boot_time, gap=0.1, size=(WIDTH, HEIGHT))

    def send(self, data):
        sent = boot_time()
        os.write(self.fd, data)
        return sent

    def wake_ups(self):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("voluntary_ctxt_switches:"):
                    return int(line.split()[1])
        return 0


def wait_for_wall_second():
    """Sleeps until just after the wall clock's next whole second."""
    now = time.time()
    time.sleep(1.0 - (now - int(now)) + 0.001)


def measure(clocks, seconds):
    wait_for_wall_second()
    sent = {name: clock.send(b"r") for name, clock in clocks.items()}
    wakes_before = {name: clock.wake_ups() for name, clock in clocks.items()}
    started = boot_time()
    time.sleep(seconds + 0.5)
    spent = boot_time() - started
    results = {}
    for name, clock in clocks.items():
        wakes = (clock.wake_ups() - wakes_before[name]) / spent
        with clock.lock:
            bursts = list(clock.bursts)
        at_r = [b for b in bursts if sent[name] <= b < sent[name] + 0.3]
        delays = []
        missing = 0
        for n in range(1, int(seconds) + 1):
            due = sent[name] + n
            came = [b for b in bursts if due - 0.2 <= b < due + 0.3]
            if came:
                delays.append(came[0] - due)
            else:
                missing += 1
        results[name] = {
            "delays": delays,
            "missing": missing,
            "r": at_r[0] - sent[name] if at_r else None,
            "wakes": wakes,
        }
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=30, help="how many count seconds")
    parser.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                         "blockclock"))
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        sys.exit(f"bench: no clock at {binary} (build it first)")
    clocks = {
        "stopwatch": CountingClock(binary, "--mute --stopwatch"),
        "timer": CountingClock(binary, "--mute --timer 1h"),
    }
    try:
        time.sleep(1.5)
        results = measure(clocks, args.seconds)
    finally:
        for clock in clocks.values():
            clock.close()

    print(f"{args.seconds:.0f} count seconds each, delays from the moment R was written")
    print(f"{'':34}" + "".join(f"{name:>14}" for name in results))

    def row(label, value):
        print(f"{label:34}" + "".join(f"{value(r):>14}" for r in results.values()))

    def ms(value):
        return "-" if value is None else f"{value * 1000:.2f} ms"

    row("new count second, median delay", lambda r: ms(statistics.median(r["delays"])
                                                       if r["delays"] else None))
    row("new count second, worst delay", lambda r: ms(max(r["delays"]) if r["delays"] else None))
    row("count seconds not seen in 0.3 s", lambda r: str(r["missing"]))
    row("R to the count begun again", lambda r: ms(r["r"]))
    row("wake-ups a second", lambda r: f"{r['wakes']:.2f}")


if __name__ == "__main__":
    main()
