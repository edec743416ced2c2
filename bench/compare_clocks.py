#!/usr/bin/env python3
"""Runs blockclock and tty-clock side by side in tmux and compares what they cost.

Four clocks run at once: blockclock with the machine's default audio driver, blockclock with
SDL_AUDIODRIVER=dummy, tty-clock -s -c (when installed), and limit_clock.c beside this script,
a clock of libc alone that shows what the least is. Not muted: the sound is part of the cost.
Measured for each, in one run:

  quiet    CPU (% of one core; counted by perf where it can be, which also sees threads that
           begin and end between two looks, else from each thread's schedstat), wake-ups a
           second, system calls a second (strace), bytes a second to the terminal, resident and
           private dirty memory, threads, and how late each new second reaches the terminal (a
           second copy of each clock on a pty of the script's own, whose output is timed as it
           arrives);
  start-up from exec to the whole face on screen (libfaketime holds the time still, so the face
           is known in advance);
  chime    the same across the top of the hour (libfaketime from hh:59:57): the figures over the
           chime, how late hh:00:00 came, and when the clock was back to one thread.

The quiet run never takes in the real hourly chime: when one would fall inside it, the run waits
until the chime has passed, and says so; a run too long to fit between two chimes is refused.

Needs tmux, strace, libfaketime and a C compiler; perf and tty-clock where they are installed.
Usage: bench/compare_clocks.py [--seconds N] [--binary PATH]
"""

import argparse
import fcntl
import glob
import math
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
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


def clock_script(command, variables):
    """The shell command that runs a clock as every run here does: UTF-8, tmux's terminal type,
    UTC."""
    return f"exec env LANG=C.UTF-8 TERM=tmux-256color TZ=UTC {variables} {command}"


class Pane:
    """One clock in a tmux server of its own. With hold, the pane waits until release()."""

    def __init__(self, name, command, variables="", hold=False):
        self.name = name
        self.socket = f"bench-{name.replace(' ', '-')}-{os.getpid()}-{next(PANES)}"
        self.output = tempfile.NamedTemporaryFile(prefix="bench-", delete=False).name
        self.gate = None
        script = clock_script(command, variables)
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


class PtyClock:
    """One clock on a pty of this script's own, not drawn anywhere: each burst of its output is
    timed as it arrives, which is when a terminal would have it to show. The bursts are timed on
    `timer` (the wall clock unless told otherwise); output that follows within `gap` seconds is
    the rest of the same update, which comes within microseconds."""

    def __init__(self, command, variables="", timer=time.time, gap=0.2, size=(WIDTH, HEIGHT)):
        self.bursts = []  # when each burst of output began, on `timer`
        self.lock = threading.Lock()
        self.timer = timer
        self.gap = gap
        script = clock_script(command, variables)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            columns, rows = size
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
            os.execv("/bin/sh", ["sh", "-c", script])
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        last = 0.0
        while True:
            try:
                ready, _, _ = select.select([self.fd], [], [], 1)
                if not ready:
                    continue
                arrived = self.timer()
                if not os.read(self.fd, 65536):
                    return
            except OSError:
                return  # the clock has ended
            if arrived - last > self.gap:
                with self.lock:
                    self.bursts.append(arrived)
            last = arrived

    def delays(self, due_phase, after=0.0):
        """How late each update after `after` came, past the moment in the second it was due."""
        return [(moment - due_phase) % 1.0 for moment in self.bursts if moment > after]

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        self.thread.join(2)
        os.close(self.fd)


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
        self.look()  # the figures from here on: what the clock spent before is not counted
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


def perf_usable():
    """Whether perf can count another process's processor time here."""
    if not shutil.which("perf"):
        return False
    probe = subprocess.run(["perf", "stat", "-e", "task-clock", "-x,", "true"],
                           capture_output=True, text=True)
    return probe.returncode == 0


class CpuCounter:
    """The processor time of every thread of a process over a window, with perf when it can
    (threads that begin and end between two looks of the sampler are counted too), else from
    what the sampler saw."""

    use_perf = None

    def __init__(self, pid, sampler):
        if CpuCounter.use_perf is None:
            CpuCounter.use_perf = perf_usable()
        self.sampler = sampler
        self.before = sampler.totals()[0]
        self.perf = None
        if CpuCounter.use_perf:
            self.output = tempfile.NamedTemporaryFile(prefix="bench-perf-", delete=False).name
            self.perf = subprocess.Popen(["perf", "stat", "-e", "task-clock", "-x,", "-o",
                                          self.output, "-p", str(pid)],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def seconds(self):
        """Stops the count; the processor seconds it found."""
        if self.perf is None:
            return self.sampler.totals()[0] - self.before
        self.perf.send_signal(signal.SIGINT)
        self.perf.wait()
        with open(self.output) as summary:
            lines = [line.split(",") for line in summary if "task-clock" in line]
        os.unlink(self.output)
        return float(lines[0][0]) / 1000 if lines else float("nan")


def measure_window(pane, seconds):
    """CPU, wake-ups and bytes a second over the next `seconds`, and the threads over them."""
    sampler = Sampler(pane.pid)
    wakeups_before = sampler.totals()[1]
    counter = CpuCounter(pane.pid, sampler)
    started = time.monotonic()
    pane.start_counting_output()
    time.sleep(seconds)
    written = pane.stop_counting_output()
    sampler.stop()
    cpu = counter.seconds()
    wall = time.monotonic() - started
    wakeups = sampler.totals()[1]
    rss, dirty = memory(pane.pid)
    return {
        "cpu": 100 * cpu / wall,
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
             "FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 " + variables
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


# blockclock chimes in the passes that read hh:00:00: from half a second before the hour to half
# a second after, where its rounded second turns (the panes run in UTC, so an hour is a whole
# multiple of 3600 s of the epoch). A clock started after that has not chimed and will not until
# the next hour.
CHIME_HALF = 0.5
CHIME_CLEARANCE = 1.5
# What the quiet run takes beyond its --seconds: start-up, strace's look, the Esc presses, and
# room for a loaded machine.
QUIET_EXTRA = 2 + STRACE_SECONDS + 5 * 1.6 + 10


def next_chime(moment):
    """The top of the first hour whose chime has not ended by `moment`."""
    return math.ceil((moment - CHIME_HALF) / 3600) * 3600


def quiet_start(now, span):
    """When a quiet run that takes `span` seconds may start so that no chime falls within it:
    `now` when none does, else just after the next chime (its clocks start after it and never
    hear it); None when no start would do (a run of about an hour or more)."""
    if span >= 3600 - CHIME_HALF - CHIME_CLEARANCE:
        return None
    top = next_chime(now)
    if now + span < top - CHIME_HALF:
        return now
    return top + CHIME_CLEARANCE


def clock_text(moment):
    return time.strftime("%H:%M:%S UTC", time.gmtime(moment))


def chime_offset():
    """libfaketime's offset, in whole seconds, that makes the wall clock read hh:59:57 now."""
    now = time.time()
    into_hour = now % 3600
    offset = (3600 - 3 - into_hour) % 3600
    return int(round(offset)), now


def chime_run(clocks, with_strace):
    offset, _ = chime_offset()
    fake = f"LD_PRELOAD={faketime_library()} FAKETIME='+{offset}' FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1"
    panes = {name: Pane(name, command, f"{variables} {fake}")
             for name, (command, variables, _) in clocks.items()}
    timed = None if with_strace else PtyClock(clocks["blockclock"][0], fake)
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
        with ThreadPoolExecutor(len(panes)) as pool:
            futures = {name: pool.submit(measure_window, pane, CHIME_SECONDS)
                       for name, pane in panes.items()}
            for name, future in futures.items():
                results[name] = future.result()
        # blockclock's hh:00:00 is due half a second before the hour, its rounding turning there;
        # hh:59:59 came a second before, so the first update from shortly before that moment on
        # is hh:00:00.
        hour_due = hour_at - 0.5
        late = [moment - hour_due for moment in timed.bursts if moment > hour_due - 0.3]
        results["blockclock"]["hour_late"] = late[0] if late else None
        # The chime starts with the hh:00:00 pass.
        for name, result in results.items():
            result["one_thread_after"] = back_to_one_thread(result["thread_times"], hour_at - 0.5)
        return results
    finally:
        for pane in panes.values():
            pane.close()
        if timed:
            timed.close()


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
        print("tty-clock is not installed (apt-get install tty-clock): no reference clock")
    built = tempfile.mkdtemp(prefix="bench-limit-")
    limit = os.path.join(built, "limit_clock")
    subprocess.run(["cc", "-O2", "-o", limit,
                    os.path.join(os.path.dirname(os.path.abspath(__file__)), "limit_clock.c")],
                   check=True)
    clocks["limit"] = (limit, "", 0.5)

    # A chime inside the quiet run would load SDL there, start the sound's threads and make one
    # second late: the figures would be a chime's, printed as a quiet minute's.
    span = args.seconds + QUIET_EXTRA
    now = time.time()
    start = quiet_start(now, span)
    if start is None:
        sys.exit(f"bench: a quiet run of {args.seconds:.0f} s takes about {span:.0f} s in all, "
                 f"which cannot keep clear of the chime at the top of every hour; ask for at most "
                 f"{math.floor(3600 - CHIME_HALF - CHIME_CLEARANCE - QUIET_EXTRA)} --seconds")
    if start > now:
        print(f"bench: the quiet run (about {span:.0f} s from {clock_text(now)}) would take in the "
              f"chime at {clock_text(next_chime(now))}; waiting until "
              f"{clock_text(start)} to start it", file=sys.stderr)
        time.sleep(max(0.0, start - time.time()))
    print(f"quiet run of {args.seconds:.0f} s, from {clock_text(time.time())} ...",
          file=sys.stderr)
    panes = {name: Pane(name, command, variables)
             for name, (command, variables, _) in clocks.items()}
    timed = {name: PtyClock(command, variables)
             for name, (command, variables, _) in clocks.items()}
    try:
        time.sleep(2)  # past start-up
        quiet_began = time.time()
        with ThreadPoolExecutor(len(panes)) as pool:
            futures = {name: pool.submit(measure_window, pane, args.seconds)
                       for name, pane in panes.items()}
            quiet = {name: future.result() for name, future in futures.items()}
            futures = {name: pool.submit(system_calls_a_second, pane.pid, STRACE_SECONDS)
                       for name, pane in panes.items()}
            for name, future in futures.items():
                quiet[name]["syscalls"] = future.result()
        for name, clock in timed.items():
            quiet[name]["delays"] = clock.delays(clocks[name][2], after=quiet_began)
        esc = esc_delays(panes["blockclock"], 5)
    finally:
        for pane in panes.values():
            pane.close()
        for clock in timed.values():
            clock.close()
    if quiet["blockclock"]["sdl"] or quiet["blockclock dummy"]["sdl"]:
        # Only a tone loads SDL in a terminal: one sounded after all (the machine stalled, say).
        sys.exit("bench: a tone sounded in the quiet run (SDL2 was mapped at its end): its figures "
                 "are not a quiet run's; run the bench again")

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
        method = "perf" if CpuCounter.use_perf else "schedstat"
        row(f"CPU (% of one core, {method})", {n: r["cpu"] for n, r in results.items()}, "%", 4)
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
