#!/usr/bin/python3
"""What the web page costs: the bytes a browser fetches for it (each file gzipped, as a web
server would send it) and the script time per second of a running clock in Debian's headless
Chromium (the DevTools protocol's Performance.getMetrics), with the rest of the main thread's
work beside it, in the browser's own window or on a screen of the size given (in CSS pixels, and
device pixels to each: the page draws the picture at the screen's device pixels). Usage, after
`cmake --build --preset web`:

  bench/web_page_cost.py [--page build-web/page/index.html] [--seconds 30] [--size 1920x1080@1]
"""

import argparse
import gzip
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))

from chromium_page import ChromiumPage, chromium_missing  # noqa: E402

# What the clock is aimed at.
SIZE_GOAL_KIB = 150
SCRIPT_GOAL_MS_PER_S = 1.0


# Counts the canvas's pixels the page puts, whole images or their dirty areas.
PIXELS_PUT = """
(() => {
  let pixels = 0;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, ...dirty) {
    pixels += dirty.length === 4 ? dirty[2] * dirty[3] : image.width * image.height;
    return put.apply(this, arguments);
  };
  Object.defineProperty(globalThis, '__pixelsPut', {get: () => pixels});
})();
"""


def transfer_sizes(folder):
    sizes = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as file:
            data = file.read()
        sizes.append((name, len(data), len(gzip.compress(data, compresslevel=9))))
    return sizes


def metrics(page):
    answer = page.driver.execute_cdp_cmd("Performance.getMetrics", {})
    return {metric["name"]: metric["value"] for metric in answer["metrics"]}


def screen_size(text):
    size, _, ratio = text.partition("@")
    width, _, height = size.partition("x")
    try:
        return int(width), int(height), float(ratio or 1)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not WIDTHxHEIGHT[@RATIO]: {text!r}") from None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", default="build-web/page/index.html")
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--size", type=screen_size, help="WIDTHxHEIGHT[@RATIO] of the screen")
    arguments = parser.parse_args()

    sizes = transfer_sizes(os.path.dirname(os.path.abspath(arguments.page)))
    print(f"{'file':<16}{'bytes':>10}{'gzipped':>10}")
    for name, raw, packed in sizes:
        print(f"{name:<16}{raw:>10}{packed:>10}")
    total = sum(packed for _, _, packed in sizes)
    print(f"{'in all':<16}{sum(raw for _, raw, _ in sizes):>10}{total:>10}"
          f"   {total / 1024:.1f} KiB gzipped (aim: under {SIZE_GOAL_KIB} KiB)")

    why = chromium_missing()
    if why:
        print(f"no script time measured: {why}")
        return 1
    page = ChromiumPage(arguments.page)
    try:
        if arguments.size:
            page.set_viewport(*arguments.size)
        page.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": PIXELS_PUT})
        page.driver.get(page.page_url)
        page.driver.execute_cdp_cmd("Performance.enable", {})
        time.sleep(3)  # past the start and the first whole face
        before = metrics(page)
        put_before = page.script("return __pixelsPut")
        time.sleep(arguments.seconds)
        after = metrics(page)
        put = page.script("return __pixelsPut") - put_before
        shown = page.script("""
            const canvas = document.getElementById('picture');
            const box = canvas.getBoundingClientRect();
            return [box.width, box.height].map((side) => Math.round(side * devicePixelRatio))
              .concat([canvas.width, canvas.height]);
        """)
    finally:
        page.close()

    where = "{}x{} at {:g} device pixels to a CSS pixel".format(*arguments.size) if arguments.size \
        else "its window"
    print(f"\nrunning clock, {arguments.seconds:g} s in headless Chromium ({where}), per second of "
          "it:")
    for name, label in [("ScriptDuration", "script"), ("TaskDuration", "all main-thread tasks"),
                        ("LayoutDuration", "layout"), ("RecalcStyleDuration", "style")]:
        per_second = (after[name] - before[name]) * 1000 / arguments.seconds
        goal = f"   (aim: under {SCRIPT_GOAL_MS_PER_S:g} ms/s)" if name == "ScriptDuration" else ""
        print(f"  {label:<24}{per_second:8.3f} ms/s{goal}")
    print(f"  {'JS heap used':<24}{after['JSHeapUsedSize'] / 1e6:8.1f} MB")
    print("  the picture shows at {}x{} device pixels, from a canvas of {}x{}".format(*shown))
    print(f"  {'canvas pixels put':<24}{put / arguments.seconds:8.0f} a second"
          f" ({put / arguments.seconds / (shown[2] * shown[3]):.1%} of the canvas)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
