#!/usr/bin/env python3
"""The built page, served on the loopback, audited by Lighthouse (the version that
tests/support/lighthouse/package-lock.json pins, installed there by npm ci) in Debian's headless
Chromium, with a phone's settings or a desktop's: accessibility, best practices and SEO must score
1, performance at least 0.95, and the page's layout may shift by at most 0.01 (CLS) while it
loads. Exits 77, skipped, when Chromium or Lighthouse is missing.

    lighthouse_audit.py --page build-web/page/index.html --lighthouse tests/support/lighthouse \\
        phone|desktop
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from chromium_page import CHROMIUM, chromium_missing  # noqa: E402
from page_kit import ServedPage, page_folder  # noqa: E402

SKIPPED = 77
LEAST_SCORES = {"accessibility": 1.0, "best-practices": 1.0, "seo": 1.0, "performance": 0.95}
MOST_LAYOUT_SHIFT = 0.01
# A desktop's settings are Lighthouse's own preset; the phone's are its default (a mid-range
# phone's screen, a slow 4G network and a processor four times slower, all simulated).
SETTINGS = {"phone": [], "desktop": ["--preset=desktop"]}


def chromium_flags(profile):
    flags = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             f"--user-data-dir={profile}"]
    # Chromium's sandbox refuses to start as root; an ordinary user keeps it.
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return " ".join(flags)


def audit(url, lighthouse, form_factor, folder):
    report = os.path.join(folder, "report.json")
    command = ["node", lighthouse, url, "--quiet", "--output=json", f"--output-path={report}",
               "--only-categories=performance,accessibility,best-practices,seo",
               f"--chrome-flags={chromium_flags(os.path.join(folder, 'profile'))}",
               *SETTINGS[form_factor]]
    # Lighthouse finds the browser through CHROME_PATH and downloads none.
    environment = dict(os.environ, CHROME_PATH=CHROMIUM)
    finished = subprocess.run(command, env=environment, capture_output=True, text=True,
                              timeout=180, check=False)
    if finished.returncode != 0 or not os.path.exists(report):
        raise RuntimeError(f"lighthouse failed ({finished.returncode}): {finished.stderr[-2000:]}")
    with open(report, encoding="utf-8") as file:
        return json.load(file)


def failures(result):
    """What falls short, one line each, with the audits that cost the category points."""
    found = []
    for name, least in LEAST_SCORES.items():
        category = result["categories"][name]
        score = category["score"]
        if score is None or score < least:
            lost = [reference["id"] for reference in category["auditRefs"]
                    if reference["weight"] > 0
                    and (result["audits"][reference["id"]].get("score") or 0) < 1]
            found.append(f"{name} {score} (at least {least}); below 1: {', '.join(lost)}")
    shift = result["audits"]["cumulative-layout-shift"]["numericValue"]
    if shift > MOST_LAYOUT_SHIFT:
        found.append(f"cumulative layout shift {shift:.3f} (at most {MOST_LAYOUT_SHIFT})")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--lighthouse", required=True, help="the folder of its npm project")
    parser.add_argument("form_factor", choices=sorted(SETTINGS))
    arguments = parser.parse_args()

    missing = chromium_missing()
    lighthouse = os.path.join(arguments.lighthouse, "node_modules", "lighthouse", "cli",
                              "index.js")
    if not os.path.exists(lighthouse):
        missing = f"{lighthouse} is missing (npm ci --prefix {arguments.lighthouse})"
    if missing:
        print(f"skipped: {missing}")
        return SKIPPED

    served = ServedPage(page_folder(arguments.page))
    try:
        with tempfile.TemporaryDirectory(prefix="blockclock-lighthouse-") as folder:
            result = audit(served.url + os.path.basename(arguments.page), lighthouse,
                           arguments.form_factor, folder)
    finally:
        served.stop()
    scores = ", ".join(f"{name} {result['categories'][name]['score']}" for name in LEAST_SCORES)
    shift = result["audits"]["cumulative-layout-shift"]["numericValue"]
    print(f"Lighthouse {result['lighthouseVersion']}, {arguments.form_factor}: {scores}, "
          f"cumulative layout shift {shift:.3f}")
    found = failures(result)
    for line in found:
        print(f"FAIL {line}")
    print(f"{len(LEAST_SCORES) + 1 - len(found)} passed, {len(found)} failed")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
