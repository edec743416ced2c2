#!/usr/bin/env python3
"""Runs blockclock and tty-clock side by side in tmux and compares what they cost.

Three clocks run at once: blockclock with the machine's default audio driver, blockclock with
SDL_AUDIODRIVER=dummy, and tty-clock -s -c (when installed). Not muted: the sound is part of the
cost. Measured for each, in one run:

  quiet    CPU (% of one core), wake-ups a second, system calls a second (strace), bytes a
           second to the terminal, resident and private dirty memory, threads, and how late each
           new second reaches the screen;
  start-up from exec to the whole face on screen (libfaketime holds the time still, so the face
           is known in advance);
  chime    the same across the top of the hour (libfaketime from hh:59:57): the figures over the
           chime, how late hh:00:00 came, and when the clock was back to one thread.

Usage: bench/compare_clocks.py [--seconds N] [--binary PATH]
"""

import argparse
import glob
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

WIDTH, HEIGHT = 100, 34
STRACE_SECONDS = 10
CHIME_SECONDS = 10
STARTS = 9
PANES = iter(range(1_000_000))


def faketime_library():
    found = glob.glob("/usr/lib/*/faketime/libfaketime.so.1") + glob.glob(
        "/usr/lib/faketime/libfaketime.so.1")
    return found[0] if found else None


class Pane:
    """One clock in a tmux server of its own. With hold, the pane waits until release()."""

    def __init__(self, name, command, variables="", hold=False):
        self.name = name
        self.socket = f"bench-{name.replace(' ', '-')}-{os.getpid()}-{next(PANES)}"
        self.output = tempfile.NamedTemporaryFile(prefix="bench-", delete=False).name
        self.gate = None
        script = f"exec env LANG=C.UTF-8 TERM=tmux-256color TZ=UTC {variables} {command}"
        if hold:
            self.gate = tempfile.mktemp(prefix="bench-gate-")
            os.mkfifo(self.gate)
            script = f"read _ < {self.gate}; {script}"
        self.tmux("new-session", "-d", "-s", "bench", "-x", str(WIDTH), "-y", str(HEIGHT), script)
        self.pid = int(self.tmux("display", "-p", "-t", "bench", "#{pane_pid}").strip())

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              check=True, capture_output=True, text=True).stdout

    def release(self):
        """Lets the held pane exec the clock; returns the moment it did."""
        with open(self.gate, "w") as gate:
            started = time.monotonic()
            gate.write("\n")
        return started

    def capture(self):
        return self.tmux("capture-pane", "-p", "-e", "-t", "bench")

    def start_counting_output(self):
        open(self.output, "w").close()
        self.tmux("pipe-pane", "-O", "-t", "bench", f"cat >> {self.output}")

    def stop_counting_output(self):
        self.tmux("pipe-pane", "-t", "bench")
        time.sleep(0.2)
        return os.path.getsize(self.output)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        os.unlink(self.output)
        if self.gate:
            os.unlink(self.gate)


def tasks(pid):
    """For each thread: CPU nanoseconds, and how often it went to sleep, which is how often it
    woke (being preempted is not counted)."""
    found = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                cpu = int(stat.read().split()[0])
            with open(f"/proc/{pid}/task/{task}/status") as status:
                sleeps = next(int(line.split()[1]) for line in status
                              if line.startswith("voluntary_ctxt_switches:"))
            found[task] = (cpu, sleeps)
        except (OSError, StopIteration):
            pass  # the thread ended meanwhile
    return found


def memory(pid):
    """Resident and private dirty memory in MiB, from smaps_rollup."""
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            parts = line.split()
            if parts[0] in ("Rss:", "Private_Dirty:"):
                values[parts[0][:-1]] = int(parts[1]) / 1024
    return values["Rss"], values["Private_Dirty"]


def sdl_mapped(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return "libSDL2" in maps.read()


class Sampler:
    """Follows a process every 50 ms: CPU and wake-ups of every thread, even one that ended
    between two looks, and the thread count over time."""

    def __init__(self, pid):
        self.pid = pid
        self.seen = {}
        self.threads = []  # (moment, count)
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stopping.is_set():
            self.look()
            time.sleep(0.05)

    def look(self):
        now = tasks(self.pid)
        self.seen.update(now)
        self.threads.append((time.monotonic(), len(now)))

    def totals(self):
        cpu = sum(value[0] for value in self.seen.values()) / 1e9
        wakeups = sum(value[1] for value in self.seen.values())
        return cpu, wakeups

    def stop(self):
        self.stopping.set()
        self.thread.join()
        self.look()


def measure_window(pane, seconds):
    """CPU, wake-ups and bytes a second over the next `seconds`, and the threads over them."""
    sampler = Sampler(pane.pid)
    cpu_before, wakeups_before = sampler.totals()
    started = time.monotonic()
    pane.start_counting_output()
    time.sleep(seconds)
    written = pane.stop_counting_output()
    sampler.stop()
    wall = time.monotonic() - started
    cpu, wakeups = sampler.totals()
    rss, dirty = memory(pane.pid)
    return {
        "cpu": 100 * (cpu - cpu_before) / wall,
        "wakeups": (wakeups - wakeups_before) / wall,
        "bytes": written / wall,
        "rss": rss,
        "dirty": dirty,
        "threads": max(count for _, count in sampler.threads),
        "thread_times": sampler.threads,
        "sdl": sdl_mapped(pane.pid),
    }


def system_calls_a_second(pid, seconds):
    with tempfile.NamedTemporaryFile(prefix="bench-strace-", delete=False) as out:
        path = out.name
    tracer = subprocess.Popen(["strace", "-f", "-c", "-q", "-o", path, "-p", str(pid)],
                              stderr=subprocess.DEVNULL)
    time.sleep(seconds)
    tracer.send_signal(signal.SIGINT)
    tracer.wait()
    with open(path) as summary:
        lines = summary.read().splitlines()
    os.unlink(path)
    for line in lines:
        fields = line.split()
        if fields and fields[-1] == "total":
            return int(fields[3]) / seconds
    return 0.0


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


def start_up(name, command, variables, runs):
    """Median time from exec to the whole face, the time held still so the face is known."""
    frozen = f"LD_PRELOAD={faketime_library()} FAKETIME='2026-12-22 10:07:09' " \
             "FAKETIME_DONT_FAKE_MONOTONIC=1 " + variables
    reference = Pane(name, command, frozen)
    time.sleep(1.5)
    face = reference.capture()
    reference.close()
    times = []
    for _ in range(runs):
        pane = Pane(name, command, frozen, hold=True)
        time.sleep(0.2)
        started = pane.release()
        while True:
            asked = time.monotonic()
            if pane.capture() == face:
                times.append(asked - started)
                break
            if asked - started > 3:
                break
        pane.close()
    return statistics.median(times) if times else float("nan")


def chime_offset():
    """libfaketime's offset, in whole seconds, that makes the wall clock read hh:59:57 now."""
    now = time.time()
    into_hour = now % 3600
    offset = (3600 - 3 - into_hour) % 3600
    return int(round(offset)), now


def chime_run(clocks, with_strace):
    offset, _ = chime_offset()
    fake = f"LD_PRELOAD={faketime_library()} FAKETIME='+{offset}' FAKETIME_DONT_FAKE_MONOTONIC=1"
    panes = {name: Pane(name, command, f"{variables} {fake}")
             for name, (command, variables, _) in clocks.items()}
    # The top of the hour on the faked clock, in this process's wall time.
    fake_now = time.time() + offset
    hour_at = time.time() + (3600 - fake_now % 3600) % 3600
    try:
        time.sleep(0.5)
        if with_strace:
            with ThreadPoolExecutor(len(panes)) as pool:
                futures = {name: pool.submit(system_calls_a_second, pane.pid, CHIME_SECONDS)
                           for name, pane in panes.items()}
                return {name: {"syscalls": future.result()} for name, future in futures.items()}
        results = {}
        with ThreadPoolExecutor(len(panes) + 1) as pool:
            seen = pool.submit(hour_shown, panes["blockclock"], hour_at + 12)
            futures = {name: pool.submit(measure_window, pane, CHIME_SECONDS)
                       for name, pane in panes.items()}
            for name, future in futures.items():
                results[name] = future.result()
            shown_at = seen.result()
        # blockclock's hh:00:00 is due half a second before the hour, its rounding turning there.
        results["blockclock"]["hour_late"] = (shown_at - (hour_at - 0.5)) if shown_at else None
        # The chime starts with the hh:00:00 pass.
        for name, result in results.items():
            result["one_thread_after"] = back_to_one_thread(result["thread_times"], hour_at - 0.5)
        return results
    finally:
        for pane in panes.values():
            pane.close()


def hour_shown(pane, give_up_at):
    """The wall time at which the pane was first seen showing Time: hh:00:00 (when the capture
    came back, as for the new seconds of the quiet run)."""
    while time.time() < give_up_at:
        if ":00:00" in pane.tmux("capture-pane", "-p", "-t", "bench"):
            return time.time()
        time.sleep(0.001)
    return None


def back_to_one_thread(thread_times, chime_at):
    """Seconds after the chime began at which the thread count was one for good."""
    chime_monotonic = time.monotonic() - (time.time() - chime_at)
    last_more = None
    for moment, count in thread_times:
        if count > 1:
            last_more = moment
    if last_more is None:
        return 0.0
    return max(0.0, last_more - chime_monotonic + 0.05)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=60, help="length of the quiet run")
    parser.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                         "blockclock"))
    args = parser.parse_args()
    for tool in ("tmux", "strace"):
        if not shutil.which(tool):
            sys.exit(f"bench: {tool} is needed")
    if not faketime_library():
        sys.exit("bench: libfaketime is needed (apt-get install faketime)")

    binary = os.path.abspath(args.binary)
    # name: (command, variables, where in the second a new second is due)
    clocks = {
        "blockclock": (binary, "", 0.5),
        "blockclock dummy": (binary, "SDL_AUDIODRIVER=dummy", 0.5),
    }
    if shutil.which("tty-clock"):
        clocks["tty-clock"] = ("tty-clock -s -c", "", 0.0)
    else:
        print("tty-clock is not installed (apt-get install tty-clock): blockclock alone")

    print(f"quiet run of {args.seconds:.0f} s ...", file=sys.stderr)
    panes = {name: Pane(name, command, variables)
             for name, (command, variables, _) in clocks.items()}
    try:
        time.sleep(2)  # past start-up
        with ThreadPoolExecutor(len(panes)) as pool:
            futures = {name: pool.submit(measure_window, pane, args.seconds)
                       for name, pane in panes.items()}
            quiet = {name: future.result() for name, future in futures.items()}
            futures = {name: pool.submit(system_calls_a_second, pane.pid, STRACE_SECONDS)
                       for name, pane in panes.items()}
            for name, future in futures.items():
                quiet[name]["syscalls"] = future.result()
            futures = {name: pool.submit(screen_change_delays, pane, 20, clocks[name][2])
                       for name, pane in panes.items()}
            for name, future in futures.items():
                quiet[name]["delays"] = future.result()
        esc = esc_delays(panes["blockclock"], 5)
    finally:
        for pane in panes.values():
            pane.close()

    print("start-up ...", file=sys.stderr)
    starts = {name: start_up(name, command, variables, STARTS)
              for name, (command, variables, _) in clocks.items()}

    print("across a chime (twice: once under strace) ...", file=sys.stderr)
    chime = chime_run(clocks, with_strace=False)
    chime_calls = chime_run(clocks, with_strace=True)
    for name in chime:
        chime[name]["syscalls"] = chime_calls[name]["syscalls"]

    names = list(clocks)
    reference = "tty-clock" if "tty-clock" in clocks else None

    def row(label, values, unit, digits=3):
        cells = []
        for name in names:
            value = values.get(name)
            text = "-" if value is None else f"{value:.{digits}f} {unit}".strip()
            cells.append(text.rjust(18))
        ratio = ""
        if reference and values.get(reference) and values.get("blockclock") is not None:
            ratio = f"{values['blockclock'] / values[reference]:.2f}x".rjust(10)
        print(label.ljust(40) + "".join(cells) + ratio)

    def figures(results, title):
        print()
        print(title.ljust(40) + "".join(name.rjust(18) for name in names)
              + ("     ratio" if reference else ""))
        row("CPU (% of one core)", {n: r["cpu"] for n, r in results.items()}, "%", 4)
        row("wake-ups a second", {n: r["wakeups"] for n, r in results.items()}, "", 1)
        row("system calls a second", {n: r["syscalls"] for n, r in results.items()}, "", 1)
        row("written to the terminal", {n: r["bytes"] for n, r in results.items()}, "B/s", 1)
        row("resident memory", {n: r["rss"] for n, r in results.items()}, "MiB", 2)
        row("private dirty memory", {n: r["dirty"] for n, r in results.items()}, "MiB", 2)
        row("threads, most at once", {n: r["threads"] for n, r in results.items()}, "", 0)
        print("SDL2 mapped".ljust(40)
              + "".join(("yes" if results[n]["sdl"] else "no").rjust(18) for n in names))

    figures(quiet, f"quiet, {args.seconds:.0f} s")
    row("new second: median delay", {n: 1000 * statistics.median(r["delays"] or [0])
                                     for n, r in quiet.items()}, "ms", 1)
    row("new second: worst delay", {n: 1000 * max(r["delays"] or [0])
                                    for n, r in quiet.items()}, "ms", 1)
    row("exec to the whole face, median", {n: 1000 * t for n, t in starts.items()}, "ms", 1)
    print(f"{'Esc to question (blockclock)':40}median {1000 * statistics.median(esc):.1f} ms, "
          f"worst {1000 * max(esc):.1f} ms (of which 110 ms are the two rising tones it waits for)")

    figures(chime, f"across a chime, {CHIME_SECONDS} s from hh:59:57.5")
    late = chime["blockclock"].get("hour_late")
    print(f"{'hh:00:00 on screen after it is due':40}"
          + ("-" if late is None else f"{1000 * late:.1f} ms (blockclock)"))
    row("one thread again, s after the chime began",
        {n: r["one_thread_after"] for n, r in chime.items() if n.startswith("blockclock")}, "s", 2)


if __name__ == "__main__":
    main()
