#!/usr/bin/env python3
"""The web page's first answered tap beside a floor page, in headless Chromium, fast and slow.

Usage: first-tap.py PAGE_FOLDER DIS_FOLDER [RUNS]

Each load is a first visit (a browser context of its own: nothing cached, no service worker).
As soon as the menu shows (main.jpg's pixels on the canvas), Play is pressed; the time is from
the navigation's start to the frame whose canvas shows the task screen (2.jpg's pixels where
the task has nothing on them), as seen by a check before every frame of the page. The floor
page (bench/web/floor-tap.html) fetches main.jpg and draws it, and answers the press by fetching
2.jpg and drawing it. The game and the floor are loaded in turn, RUNS times each (default 9), served
from 127.0.0.1 as they are and, for the compressed figures, with the .br and .gz copies sent
to a browser that takes them; then with Chromium's throttling at 9 Mbit/s and 85 ms, 5 times
each way. Prints the medians, the bytes fetched before the answer, and each figure beside its
budget: on 127.0.0.1 served as they are, at most 2 times the floor's; at 9 Mbit/s and 85 ms
served as they are, at most 3.0 s and less than 2.5 MB fetched before the answer. Exits 1 when
one is missed.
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

LOCAL_RATIO = 2.0
SLOW_MS = 3000
SLOW_BYTES = 2.5e6
SLOW = {"latency": 85, "downloadThroughput": 9e6 / 8, "uploadThroughput": 9e6 / 8}
PLAY = (635, 525)
# Points of the menu where it has no control and no text, and of the task screen where it has
# no object, no number, no Exit and no word.
MENU_POINTS = [(250, 200), (350, 245), (450, 300), (300, 310)]
TASK_POINTS = [(600, 300), (520, 40), (300, 350), (150, 520)]

# Before every frame, looks at the canvas: records when it first shows the menu's pixels, then
# the task screen's.
WATCH = """
(() => {
  const wanted = {menu: %s, task: %s};
  window.__menu = null;
  window.__task = null;
  function shows(context, points) {
    return points.every(([x, y, r, g, b]) => {
      const p = context.getImageData(x, y, 1, 1).data;
      return p[0] === r && p[1] === g && p[2] === b;
    });
  }
  function look() {
    const canvas = document.querySelector("canvas");
    if (canvas && canvas.width === 800 && !canvas.hidden) {
      const context = canvas.getContext("2d");
      if (window.__menu === null && shows(context, wanted.menu))
        window.__menu = performance.now();
      if (window.__menu !== null && shows(context, wanted.task))
        window.__task = performance.now();
    }
    if (window.__task === null)
      requestAnimationFrame(look);
  }
  requestAnimationFrame(look);
})();
"""


def pixels(picture, points):
    wanted = []
    for x, y in points:
        rgb = subprocess.run(["convert", picture, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8",
                              "rgb:-"], capture_output=True, check=True).stdout
        wanted.append([x, y] + list(rgb[:3]))
    return wanted


def one_load(browser, url, watch, throttle):
    """(ms to the answered press, bytes fetched before it) for one first visit."""
    tab = browser.new_tab()
    try:
        tab.call("Network.enable")
        if throttle:
            tab.call("Network.emulateNetworkConditions", offline=False, **throttle)
        tab.call("Page.addScriptToEvaluateOnNewDocument", source=watch)
        tab.navigate(url, wait=False)

        def seen(name):
            try:
                return tab.evaluate("window.__%s" % name)
            except RuntimeError:  # the page is on its way
                return None
        if not wait_until(30, lambda: seen("menu"), 0.005):
            sys.exit("%s showed no menu within 30 s" % url)
        tab.mouse("mousePressed", *PLAY)
        tab.mouse("mouseReleased", *PLAY)
        answered = wait_until(30, lambda: seen("task"), 0.005)
        if not answered:
            sys.exit("%s did not answer a press on Play within 30 s" % url)
        tab.evaluate("1")
        return answered, bytes_before(tab.events, answered)
    finally:
        tab.close()


def bytes_before(events, ms):
    """The bytes that came from the network by ms after the navigation's start."""
    start = None
    received = {}
    finished = {}
    for event in events:
        params = event.get("params", {})
        if event["method"] == "Network.requestWillBeSent" and start is None:
            start = params["timestamp"]
        elif event["method"] == "Network.dataReceived":
            received.setdefault(params["requestId"], []).append(
                (params["timestamp"], params.get("encodedDataLength", 0)))
        elif event["method"] == "Network.loadingFinished":
            finished[params["requestId"]] = (params["timestamp"], params["encodedDataLength"])
    if start is None:
        return 0
    until = start + ms / 1000
    total = 0
    for request in set(received) | set(finished):
        at, length = finished.get(request, (None, 0))
        if at is not None and at <= until:
            total += length
        else:
            total += sum(n for t, n in received.get(request, []) if t <= until)
    return total


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    page, dis = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) == 4 else 9
    main_jpg, task_jpg = os.path.join(dis, "main", "main.jpg"), os.path.join(dis, "main", "2.jpg")
    menu, task = pixels(main_jpg, MENU_POINTS), pixels(task_jpg, TASK_POINTS)
    if any(m[2:] == t[2:] for m, t in zip(pixels(main_jpg, TASK_POINTS), task)):
        sys.exit("main.jpg and 2.jpg are alike at a point the benchmark tells them apart by")
    watch = WATCH % (menu, task)
    floor = tempfile.mkdtemp(prefix="count-floor-")
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "floor-tap.html"),
                os.path.join(floor, "index.html"))
    shutil.copy(main_jpg, floor)
    shutil.copy(task_jpg, floor)
    servers = {(name, compress): PageServer(folder, compress=compress)
               for name, folder in (("game", page), ("floor", floor))
               for compress in (False, True)}
    browser = Browser()
    results = {}
    try:
        for throttle, count in ((None, runs), (SLOW, 5)):
            for compress in (False, True):
                got = results[(bool(throttle), compress)] = {"game": [], "floor": []}
                for _ in range(count):
                    for name in ("game", "floor"):
                        got[name].append(one_load(browser, servers[(name, compress)].url, watch,
                                                  throttle))
    finally:
        browser.close()
        for server in servers.values():
            server.close()
        shutil.rmtree(floor, ignore_errors=True)

    status = 0
    print("web first answered tap: navigation start to the task screen on the canvas, Play "
          "pressed as soon as the menu shows, first visits (medians, the floor page in turn):")
    for slow in (False, True):
        for compress in (False, True):
            got = results[(slow, compress)]
            game = statistics.median(t for t, _ in got["game"])
            floor_ms = statistics.median(t for t, _ in got["floor"])
            fetched = statistics.median(b for _, b in got["game"])
            where = ("9 Mbit/s, 85 ms" if slow else "127.0.0.1") + (
                ", compressed  " if compress else ", as they are")
            verdict = ""
            if not compress and not slow:
                ok = game <= LOCAL_RATIO * floor_ms
                verdict = "ratio %.2f, budget %.1f  %s" % (game / floor_ms, LOCAL_RATIO,
                                                          "ok" if ok else "MISSED")
                status |= not ok
            elif not compress and slow:
                ok = game <= SLOW_MS and fetched < SLOW_BYTES
                verdict = "budget %d ms and %.1f MB  %s" % (SLOW_MS, SLOW_BYTES / 1e6,
                                                          "ok" if ok else "MISSED")
                status |= not ok
            print("  %-30s game %7.1f ms  floor %6.1f ms  fetched before it %5.2f MB  %s" % (
                where, game, floor_ms, fetched / 1e6, verdict))
            print("  %-30s   (game runs %s)" % ("", " ".join("%.0f" % t for t, _ in got["game"])))
    sys.exit(status)


if __name__ == "__main__":
    main()
