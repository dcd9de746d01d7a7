#!/usr/bin/env python3
"""First content of the web page beside a floor page, in headless Chromium, and their sizes.

Usage: first-content.py PAGE_FOLDER MAIN_JPG [RUNS]

The floor page fetches main.jpg and draws it on a canvas. Both pages are served from
127.0.0.1 with every file sent as not to be kept (no-store), and loaded in turn, RUNS times
each (default 11). First content is the time from the navigation's start to the first frame in
which the canvas holds main.jpg's pixels at a few points where the menu has no control and no
text, as seen by a check that runs before every frame of the page, timed when the check sees
them (a frame's own start time can lie long before a page that keeps the browser busy has drawn
anything). The game page shows a picture of its menu before the program runs; the same runs
also time the game's own first frame, the first frame after the program put its picture on the
canvas, with no budget. Prints the medians, the ratio of first content against the budget of
1.5, and the bytes each page downloads; exits 1 when the budget is missed.
"""

import json
import os
import re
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
# The files the menu's first picture needs; the game's own first frame needs the program's too.
MENU_FILES = ("index.html", "first-frame.webp")
PROGRAM_FILES = ("count.js", "count.wasm", "start.pack", "voice-en.pack")
POINTS = [(250, 200), (350, 245), (450, 300), (300, 310)]

# Before every frame, looks at the canvas; at the first frame that shows the pixels wanted,
# records the time since the navigation started. Goes on looking, without reading the canvas,
# until the game itself has put its first frame on the canvas (the program sets
# Module.stageShown as it does), and records that time too.
WATCH = """
(() => {
  const wanted = %s;
  window.__firstContent = null;
  window.__gameFrame = null;
  function look() {
    if (window.__gameFrame === null && window.Module && window.Module.stageShown)
      window.__gameFrame = performance.now();
    const canvas = document.querySelector("canvas");
    if (window.__firstContent === null && canvas && canvas.width === 800) {
      const context = canvas.getContext("2d");
      if (context && wanted.every(([x, y, r, g, b]) => {
            const p = context.getImageData(x, y, 1, 1).data;
            return p[0] === r && p[1] === g && p[2] === b; }))
        window.__firstContent = performance.now();
    }
    if (window.__firstContent === null || window.__gameFrame === null)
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


def fetched_files(page):
    """{name: the file the page fetches for it} for every file of the build, as its service
    worker lists them: [name, version, hash, the version of the .gz copy the page unpacks]."""
    with open(os.path.join(page, "sw.js"), encoding="utf-8") as f:
        files = json.loads(re.search(r"^const FILES = (.*);$", f.read(), re.M).group(1))
    return {entry[0]: entry[0] + (".gz" if len(entry) > 3 else "") for entry in files}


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
    game_frames = []
    try:
        # Cold loads: no service worker answers for the page.
        browser.call("Network.enable")
        browser.call("Network.setBypassServiceWorker", bypass=True)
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
                if name == "game":
                    frame = wait_until(30, lambda: browser.evaluate("window.__gameFrame"), 0.02)
                    if not frame:
                        sys.exit("the game put no frame of its own on the canvas within 30 s")
                    game_frames.append(frame)
    finally:
        browser.close()
        for server in servers.values():
            server.close()
    game_files = fetched_files(page)
    game = statistics.median(times["game"])
    floor_ms = statistics.median(times["floor"])
    ratio = game / floor_ms
    game_frame = statistics.median(game_frames)
    print("web first content, navigation start to main.jpg on the canvas (median of %d):" % runs)
    print("  game  %7.1f ms   (runs %s)" % (game, " ".join("%.0f" % t for t in times["game"])))
    print("  floor %7.1f ms   (runs %s)" % (floor_ms, " ".join("%.0f" % t for t in times["floor"])))
    print("  ratio %7.2f      budget %.1f  %s" % (ratio, BUDGET, "ok" if ratio <= BUDGET else "MISSED"))
    print("web game's own first frame, navigation start to the program's first picture on the "
          "canvas, in the same runs (median, no budget):")
    print("  game  %7.1f ms   (runs %s)" % (game_frame, " ".join("%.0f" % t for t in game_frames)))

    def listed(names):
        return ", ".join("%s %d" % (game_files[n], os.path.getsize(os.path.join(page, game_files[n])))
                         for n in names)

    def size(names):
        return sum(os.path.getsize(os.path.join(page, game_files[n])) for n in names)
    menu = [n for n in MENU_FILES if n in game_files]
    program = [n for n in PROGRAM_FILES if n in game_files]
    later = [n for n in game_files if n not in menu + program]
    print("web download size, as a server that compresses nothing sends the files the page asks "
          "for (the .gz copy where it unpacks one itself): game %d bytes in all; before the menu "
          "shows %d (%s); before the game's own first frame %d more (%s); later %d; floor %d bytes "
          "(index.html, main.jpg)" % (size(game_files), size(menu), listed(menu), size(program),
                                      listed(program), size(later),
                                      page_bytes(floor, ["index.html", "main.jpg"])))
    shutil.rmtree(floor, ignore_errors=True)
    sys.exit(0 if ratio <= BUDGET else 1)


if __name__ == "__main__":
    main()
