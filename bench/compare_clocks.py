#!/usr/bin/env python3
"""Runs blockclock and, when installed, tty-clock side by side in tmux and compares their cost.

For each clock: CPU as a percentage of one core, bytes written to the terminal per second, peak
memory, and how late each new second reaches the screen. For blockclock also the delay from Esc
to the question on screen. Usage: bench/compare_clocks.py [--seconds N] [--binary PATH]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 100, 34


class Pane:
    """One clock in a tmux server of its own."""

    def __init__(self, name, command):
        self.socket = f"bench-{name}-{os.getpid()}"
        self.output = tempfile.NamedTemporaryFile(prefix=f"bench-{name}-", delete=False).name
        self.tmux("new-session", "-d", "-s", "bench", "-x", str(WIDTH), "-y", str(HEIGHT),
                  f"exec env LANG=C.UTF-8 TERM=tmux-256color {command}")
        self.pid = int(self.tmux("display", "-p", "-t", "bench", "#{pane_pid}").strip())

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              check=True, capture_output=True, text=True).stdout

    def capture(self):
        return self.tmux("capture-pane", "-p", "-e", "-t", "bench")

    def start_counting_output(self):
        open(self.output, "w").close()
        self.tmux("pipe-pane", "-O", "-t", "bench", f"cat >> {self.output}")

    def stop_counting_output(self):
        self.tmux("pipe-pane", "-t", "bench")
        time.sleep(0.2)
        return os.path.getsize(self.output)

    def cpu_seconds(self):
        total = 0
        for task in os.listdir(f"/proc/{self.pid}/task"):
            with open(f"/proc/{self.pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        return total / 1e9

    def peak_memory_kib(self):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        os.unlink(self.output)


def screen_change_delays(pane, seconds, due_phase):
    """How late each change of the screen comes after the moment it was due.

    A clock's screen changes once a second; due_phase is where in the second the change is due
    (0.5 for blockclock, whose rounded time of day turns at the half second; 0 for a clock that
    truncates). Polls capture-pane against the wall clock.
    """
    delays = []
    last = pane.capture()
    end = time.time() + seconds
    while time.time() < end:
        screen = pane.capture()
        seen = time.time()
        if screen != last:
            last = screen
            delays.append((seen - due_phase) % 1.0)
    return delays


def esc_delays(pane, tries):
    delays = []
    for _ in range(tries):
        time.sleep(1.3)
        sent = time.time()
        pane.tmux("send-keys", "-t", "bench", "Escape")
        while "Are you sure?" not in pane.capture():
            if time.time() - sent > 3:
                break
        delays.append(time.time() - sent)
        pane.tmux("send-keys", "-t", "bench", "n")
    return delays


def measure(pane, seconds, due_phase):
    time.sleep(2)  # past start-up
    cpu_before, wall_before = pane.cpu_seconds(), time.time()
    pane.start_counting_output()
    time.sleep(seconds)
    written = pane.stop_counting_output()
    wall = time.time() - wall_before
    cpu = pane.cpu_seconds() - cpu_before
    return {
        "cpu_percent": 100 * cpu / wall,
        "bytes_per_second": written / wall,
        "peak_memory_mib": pane.peak_memory_kib() / 1024,
        "delays": screen_change_delays(pane, min(seconds, 20), due_phase),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=60, help="length of the quiet run")
    parser.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                         "blockclock"))
    args = parser.parse_args()
    if not shutil.which("tmux"):
        sys.exit("bench: tmux is needed")

    clocks = {"blockclock": (Pane("blockclock", os.path.abspath(args.binary) + " --mute"), 0.5)}
    if shutil.which("tty-clock"):
        clocks["tty-clock"] = (Pane("ttyclock", "tty-clock -s -c"), 0.0)
    else:
        print("tty-clock is not installed (apt-get install tty-clock): blockclock alone")

    try:
        from concurrent.futures import ThreadPoolExecutor
        with ThreadPoolExecutor(len(clocks)) as pool:
            futures = {name: pool.submit(measure, pane, args.seconds, phase)
                       for name, (pane, phase) in clocks.items()}
            results = {name: future.result() for name, future in futures.items()}
        esc = esc_delays(clocks["blockclock"][0], 5)
    finally:
        for pane, _ in clocks.values():
            pane.close()

    def row(label, values, unit, digits=3):
        cells = [f"{values[name]:.{digits}f} {unit}".rjust(18) for name in results]
        ratio = ""
        if "tty-clock" in results and values["tty-clock"]:
            ratio = f"{values['blockclock'] / values['tty-clock']:.2f}x".rjust(10)
        print(label.ljust(34) + "".join(cells) + ratio)

    print(f"{'':34}" + "".join(name.rjust(18) for name in results)
          + ("     ratio" if len(results) > 1 else ""))
    row("CPU (% of one core)", {n: r["cpu_percent"] for n, r in results.items()}, "%", 4)
    row("written to the terminal", {n: r["bytes_per_second"] for n, r in results.items()}, "B/s",
        1)
    row("peak memory", {n: r["peak_memory_mib"] for n, r in results.items()}, "MiB", 1)
    row("new second: median delay", {n: 1000 * statistics.median(r["delays"] or [0])
                                      for n, r in results.items()}, "ms", 1)
    row("new second: worst delay", {n: 1000 * max(r["delays"] or [0])
                                     for n, r in results.items()}, "ms", 1)
    print(f"{'Esc to question (blockclock)':34}median {1000 * statistics.median(esc):.1f} ms, "
          f"worst {1000 * max(esc):.1f} ms (of which 110 ms are the two rising tones it waits for)")


if __name__ == "__main__":
    main()
