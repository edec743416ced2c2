#!/usr/bin/env python3
"""Runs blockclock's window beside `xclock -digital -update 1` and compares what a redraw costs.

Each clock gets an X server of its own (Xvfb), so that server's processor time is the cost of
that clock's drawing alone. At each window size both clocks run at once for the same time; the
script reports the processor time of the clock and of its X server per second (each clock redraws
once a second), the ratio of the two totals, and the clock's resident memory at the start and
the end, with the most it held in between. Usage:
  bench/compare_windows.py [--seconds N] [--binary PATH] [--sizes 640x480,1280x960,1920x1080]
                           [--fullscreen] [--wayland]
--fullscreen runs both clocks filling a screen of each size (no window manager). --wayland
compares blockclock on Wayland with blockclock on X11 instead of xclock: each full screen, one
on an Xvfb of its own, the other on a weston of its own (drawing with pixman into an Xvfb of its
own, whose processor time is counted with weston's, as a screen's would be).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


def cpu_seconds(pid):
    """Processor time of every thread of a process, in seconds."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
            total += int(stat.read().split()[0])
    return total / 1e9


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class Server:
    """An Xvfb of its own on a free display, as large as the window."""

    def __init__(self, width, height):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def stop(self):
        self.process.terminate()
        self.process.wait()


def window_of(display, name):
    deadline = time.time() + 10
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", name], capture_output=True,
                               text=True, env=dict(os.environ, DISPLAY=display))
        if found.returncode == 0 and found.stdout.strip():
            return found.stdout.split()[0]
        time.sleep(0.1)
    raise RuntimeError(f"no window named {name} on {display}")


class Weston:
    """A weston of its own with an output of the given size, drawing into an Xvfb of its own."""

    def __init__(self, width, height):
        self.host = Server(width, height)
        self.folder = tempfile.mkdtemp(prefix="blockclock-bench-weston-")
        settings = os.path.join(self.folder, "weston.ini")
        with open(settings, "w") as file:
            file.write("[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n")
        self.socket = f"blockclock-bench-{os.getpid()}-{width}x{height}"
        env = dict(os.environ, DISPLAY=self.host.display, XDG_RUNTIME_DIR=self.folder)
        env.pop("WAYLAND_DISPLAY", None)
        self.process = subprocess.Popen(
            ["weston", f"--config={settings}", "--backend=x11-backend.so", "--use-pixman",
             f"--socket={self.socket}", f"--width={width}", f"--height={height}"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 15
        while not os.path.exists(os.path.join(self.folder, self.socket)):
            if time.time() > deadline:
                raise RuntimeError("weston did not start")
            time.sleep(0.1)
        time.sleep(1)  # its shell's first drawing

    def cpu_seconds(self):
        return cpu_seconds(self.process.pid) + cpu_seconds(self.host.process.pid)

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.host.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


def start_blockclock(binary, server, width, height, fullscreen=False):
    env = dict(os.environ, DISPLAY=server.display, SDL_AUDIODRIVER="dummy")
    env.pop("WAYLAND_DISPLAY", None)
    clock = subprocess.Popen([binary, "--window", "--mute"] + (["--fullscreen"] if fullscreen else []),
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = window_of(server.display, "^blockclock$")
    if fullscreen:
        return clock
    # No window manager: the window takes the size it is given, at the screen's corner.
    xdo = dict(os.environ, DISPLAY=server.display)
    subprocess.run(["xdotool", "windowsize", window, str(width), str(height)], env=xdo, check=True)
    subprocess.run(["xdotool", "windowmove", window, "0", "0"], env=xdo, check=True)
    return clock


def start_wayland_blockclock(binary, weston):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="wayland",
               XDG_RUNTIME_DIR=weston.folder, WAYLAND_DISPLAY=weston.socket)
    env.pop("DISPLAY", None)
    return subprocess.Popen([binary, "--window", "--mute", "--fullscreen"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def measure_wayland(binary, width, height, seconds):
    """blockclock full screen on X11 (its Xvfb) and on Wayland (weston and weston's Xvfb)."""
    server = Server(width, height)
    weston = Weston(width, height)
    clocks = {"x11": start_blockclock(binary, server, width, height, fullscreen=True),
              "wayland": start_wayland_blockclock(binary, weston)}
    servers = {"x11": lambda: cpu_seconds(server.process.pid), "wayland": weston.cpu_seconds}
    try:
        time.sleep(3)
        start = {name: (cpu_seconds(clocks[name].pid), servers[name](),
                        resident_kib(clocks[name].pid)) for name in clocks}
        began = time.time()
        time.sleep(seconds)
        took = time.time() - began
        return {name: ((cpu_seconds(clocks[name].pid) - start[name][0]) / took,
                       (servers[name]() - start[name][1]) / took,
                       resident_kib(clocks[name].pid)) for name in clocks}
    finally:
        for clock in clocks.values():
            clock.kill()
            clock.wait()
        server.stop()
        weston.stop()


def start_xclock(server, width, height):
    env = dict(os.environ, DISPLAY=server.display)
    clock = subprocess.Popen(["xclock", "-digital", "-update", "1", "-geometry",
                              f"{width}x{height}+0+0"], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window_of(server.display, "^xclock$")
    return clock


def measure(binary, width, height, seconds, fullscreen):
    servers = {"blockclock": Server(width, height), "xclock": Server(width, height)}
    clocks = {
        "blockclock": start_blockclock(binary, servers["blockclock"], width, height, fullscreen),
        "xclock": start_xclock(servers["xclock"], width, height),
    }
    try:
        time.sleep(3)  # past the start and the first full redraw
        start = {name: (cpu_seconds(clocks[name].pid), cpu_seconds(servers[name].process.pid),
                        resident_kib(clocks[name].pid)) for name in clocks}
        began = time.time()
        # The clock's memory every ten seconds: it should not grow.
        peak = start["blockclock"][2]
        while time.time() - began < seconds:
            time.sleep(min(10, max(0, seconds - (time.time() - began))))
            peak = max(peak, resident_kib(clocks["blockclock"].pid))
        took = time.time() - began
        result = {}
        for name in clocks:
            client = (cpu_seconds(clocks[name].pid) - start[name][0]) / took
            server = (cpu_seconds(servers[name].process.pid) - start[name][1]) / took
            result[name] = (client, server, start[name][2], resident_kib(clocks[name].pid))
        return result, peak
    finally:
        for clock in clocks.values():
            clock.kill()
            clock.wait()
        for server in servers.values():
            server.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                         "blockclock"))
    parser.add_argument("--sizes", default="640x480,1280x960,1920x1080")
    parser.add_argument("--fullscreen", action="store_true")
    parser.add_argument("--wayland", action="store_true")
    args = parser.parse_args()
    if args.wayland:
        if shutil.which("weston") is None:
            sys.exit("weston is not installed")
        print(f"{args.seconds:.0f} s at each size, full screen; processor time in ms per second")
        print("| screen | on X11: blockclock + Xvfb | on Wayland: blockclock + weston and its Xvfb "
              "| ratio | memory, X11 / Wayland |")
        print("|---|---|---|---|---|")
        for size in args.sizes.split(","):
            width, height = (int(part) for part in size.split("x"))
            result = measure_wayland(args.binary, width, height, args.seconds)
            x11, wayland = result["x11"], result["wayland"]
            print(f"| {size} | {x11[0] * 1e3:.3f} + {x11[1] * 1e3:.3f} = "
                  f"{(x11[0] + x11[1]) * 1e3:.3f} | {wayland[0] * 1e3:.3f} + "
                  f"{wayland[1] * 1e3:.3f} = {(wayland[0] + wayland[1]) * 1e3:.3f} "
                  f"| {(wayland[0] + wayland[1]) / (x11[0] + x11[1]):.2f}x "
                  f"| {x11[2] / 1024:.1f} / {wayland[2] / 1024:.1f} MiB |", flush=True)
        return
    for program in ("Xvfb", "xdotool", "xclock"):
        if shutil.which(program) is None:
            sys.exit(f"{program} is not installed (packages xvfb, xdotool, x11-apps)")

    print(f"{args.seconds:.0f} s at each size; processor time in ms per second (one redraw)")
    print("| window | blockclock + X server | xclock + X server | ratio "
          "| blockclock memory, start -> end (peak) |")
    print("|---|---|---|---|---|")
    for size in args.sizes.split(","):
        width, height = (int(part) for part in size.split("x"))
        result, peak = measure(args.binary, width, height, args.seconds, args.fullscreen)
        ours, theirs = result["blockclock"], result["xclock"]
        ours_total, theirs_total = ours[0] + ours[1], theirs[0] + theirs[1]
        print(f"| {size} | {ours[0] * 1e3:.3f} + {ours[1] * 1e3:.3f} = {ours_total * 1e3:.3f} "
              f"| {theirs[0] * 1e3:.3f} + {theirs[1] * 1e3:.3f} = {theirs_total * 1e3:.3f} "
              f"| {ours_total / theirs_total:.2f}x "
              f"| {ours[2] / 1024:.1f} -> {ours[3] / 1024:.1f} ({peak / 1024:.1f}) MiB |",
              flush=True)


if __name__ == "__main__":
    main()
