#!/usr/bin/env python3
"""When the program of each built page first puts its pixels on the canvas, beside the floor page.

Usage: first-present.py PAGE_FOLDER... [--runs N]

For comparing builds of the page side by side (say, before and after a change to the build):
each page and the floor page (bench/web/floor.html drawing main.jpg) are loaded in turn, N times
(default 11), cold (no-store, and the previous page's compiled program collected first, as the
browser would otherwise reuse it). Prints, for each, the medians of the times from the
navigation's start to: the program compiled, its script run, main() called, and its first
present (the program's first putImageData on the canvas; the floor page's drawImage), with each
run's first present. A picture the page itself draws before the program runs is not a present.
"""

import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
from browser import Browser, PageServer, wait_until  # noqa: E402

# Marks the times in window.__marks: the first drawing on a canvas, the program's compile and
# instantiation, and the page's Module hooks that run as the script starts and before main().
WATCH = """
(() => {
  const marks = window.__marks = {};
  const mark = (name) => { if (!(name in marks)) marks[name] = performance.now(); };
  for (const method of ["putImageData", "drawImage"]) {
    const original = CanvasRenderingContext2D.prototype[method];
    CanvasRenderingContext2D.prototype[method] = function () {
      mark(method);
      return original.apply(this, arguments);
    };
  }
  const compileStreaming = WebAssembly.compileStreaming;
  if (compileStreaming)
    WebAssembly.compileStreaming = function () {
      return compileStreaming.apply(this, arguments).then((m) => { mark("compiled"); return m; });
    };
  let module;
  Object.defineProperty(window, "Module", { configurable: true, get() { return module; },
    set(value) {
      module = value;
      if (value && value.instantiateWasm && !value.__watched) {
        value.__watched = true;
        const instantiate = value.instantiateWasm;
        value.instantiateWasm = function () {
          mark("script run");
          return instantiate.apply(this, arguments);
        };
        const initialized = value.onRuntimeInitialized;
        value.onRuntimeInitialized = function () {
          mark("main");
          if (initialized) return initialized.apply(this, arguments);
        };
      }
    } });
})();
"""
MILESTONES = ["compiled", "script run", "main", "present"]


def main():
    args = sys.argv[1:]
    runs = 11
    if "--runs" in args:
        at = args.index("--runs")
        runs = int(args[at + 1])
        del args[at:at + 2]
    if not args:
        sys.exit(__doc__)
    floor = tempfile.mkdtemp(prefix="count-floor-")
    shutil.copy(os.path.join(HERE, "floor.html"), os.path.join(floor, "index.html"))
    shutil.copy(os.path.join(HERE, "..", "..", "Dis", "main", "main.jpg"), floor)
    pages = args + [floor]
    servers = {page: PageServer(page) for page in pages}
    browser = Browser()
    marks = {page: [] for page in pages}
    try:
        # Cold loads: no service worker answers for the page.
        browser.call("Network.enable")
        browser.call("Network.setBypassServiceWorker", bypass=True)
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=WATCH)
        for _ in range(runs):
            for page in pages:
                browser.navigate("about:blank")
                browser.call("HeapProfiler.collectGarbage")
                time.sleep(0.1)
                browser.navigate(servers[page].url)
                method = "drawImage" if page == floor else "putImageData"
                if not wait_until(30, lambda: browser.evaluate("window.__marks.%s" % method), 0.02):
                    sys.exit("%s presented nothing within 30 s" % page)
                got = browser.evaluate("window.__marks")
                got["present"] = got[method]
                marks[page].append(got)
    finally:
        browser.close()
        for server in servers.values():
            server.close()
        shutil.rmtree(floor, ignore_errors=True)
    print("navigation start to each milestone, ms (median of %d cold loads):" % runs)
    for page in pages:
        name = "floor page" if page == floor else page
        line = []
        for milestone in MILESTONES:
            times = [m[milestone] for m in marks[page] if milestone in m]
            if times:
                line.append("%s %.1f" % (milestone, statistics.median(times)))
        print("  %-24s %s   (first presents %s)" % (name, ", ".join(line), " ".join(
            "%.0f" % m["present"] for m in marks[page])))


if __name__ == "__main__":
    main()
