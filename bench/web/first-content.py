#!/usr/bin/env python3
"""First content of the web page beside a floor page, in headless Chromium, and their sizes.

Usage: first-content.py PAGE_FOLDER MAIN_JPG [RUNS]

The floor page fetches main.jpg and draws it on a canvas. Both pages are served from
127.0.0.1 with every file sent as not to be kept (no-store), and loaded in turn, RUNS times
each (default 11). First content is the time from the navigation's start to the first frame in
which the canvas holds main.jpg's pixels at a few points where the menu has no control and no
text, as seen by a check that runs before every frame of the page, timed when the check sees
them (a frame's own start time can lie long before a page that keeps the browser busy has drawn
anything). Prints the medians, their ratio against the budget of 1.5, and the bytes each page
downloads; exits 1 when the budget is missed.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))
from browser import Browser, PageServer, wait_until  # noqa: E402

BUDGET = 1.5
POINTS = [(250, 200), (350, 245), (450, 300), (300, 310)]

# Before every frame, looks at the canvas; at the first frame that shows the pixels wanted,
# records the time since the navigation started.
WATCH = """
(() => {
  const wanted = %s;
  window.__firstContent = null;
  function look() {
    const canvas = document.querySelector("canvas");
    if (canvas && canvas.width === 800) {
      const context = canvas.getContext("2d");
      if (context && wanted.every(([x, y, r, g, b]) => {
            const p = context.getImageData(x, y, 1, 1).data;
            return p[0] === r && p[1] === g && p[2] === b; })) {
        window.__firstContent = performance.now();
        return;
      }
    }
    requestAnimationFrame(look);
  }
  requestAnimationFrame(look);
})();
"""


def expected_pixels(picture):
    wanted = []
    for x, y in POINTS:
        rgb = subprocess.run(["convert", picture, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8",
                              "rgb:-"], capture_output=True, check=True).stdout
        wanted.append([x, y] + list(rgb[:3]))
    return wanted


def page_bytes(folder, names):
    return sum(os.path.getsize(os.path.join(folder, n)) for n in names)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    page, picture = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) == 4 else 11
    floor = tempfile.mkdtemp(prefix="count-floor-")
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "floor.html"),
                os.path.join(floor, "index.html"))
    shutil.copy(picture, os.path.join(floor, "main.jpg"))
    servers = {"game": PageServer(page), "floor": PageServer(floor)}
    browser = Browser()
    times = {"game": [], "floor": []}
    try:
        browser.call("Page.addScriptToEvaluateOnNewDocument",
                     source=WATCH % expected_pixels(picture))
        for _ in range(runs):
            for name in ("game", "floor"):
                browser.navigate("about:blank")
                time.sleep(0.1)
                browser.navigate(servers[name].url)
                shown = wait_until(30, lambda: browser.evaluate("window.__firstContent"), 0.02)
                if not shown:
                    sys.exit("the %s page showed no main.jpg within 30 s" % name)
                times[name].append(shown)
    finally:
        browser.close()
        for server in servers.values():
            server.close()
    game_files = sorted(n for n in os.listdir(page) if not n.startswith("."))
    game = statistics.median(times["game"])
    floor_ms = statistics.median(times["floor"])
    ratio = game / floor_ms
    print("web first content, navigation start to main.jpg on the canvas (median of %d):" % runs)
    print("  game  %7.1f ms   (runs %s)" % (game, " ".join("%.0f" % t for t in times["game"])))
    print("  floor %7.1f ms   (runs %s)" % (floor_ms, " ".join("%.0f" % t for t in times["floor"])))
    print("  ratio %7.2f      budget %.1f  %s" % (ratio, BUDGET, "ok" if ratio <= BUDGET else "MISSED"))
    first = [n for n in ("index.html", "count.js", "count.wasm", "count.data") if n in game_files]
    print("web download size: game %d bytes, %d of them before the menu shows (%s), "
          "floor %d bytes (index.html, main.jpg)" % (
              page_bytes(page, game_files), page_bytes(page, first), ", ".join(
                  "%s %d" % (n, os.path.getsize(os.path.join(page, n))) for n in game_files),
              page_bytes(floor, ["index.html", "main.jpg"])))
    shutil.rmtree(floor, ignore_errors=True)
    sys.exit(0 if ratio <= BUDGET else 1)


if __name__ == "__main__":
    main()
