"""The web page as an app on phones and tablets, in the same headless Chromium as the whole game
(play_test.py runs these after it): the stage's size and a tap on each visible answer zone on
a phone both ways up and on a tablet, the sound the first tap unlocks, Chromium's own check
that the page can be installed, the whole game with the server stopped after one visit, a
newer build at the same address, presses before the program and before a theme's pack have
come, and what the page says for a missing file, a page opened as a file and a browser
without WebAssembly. Each check runs in a page of its own, in a browser context of its own
(its own cache and service workers), served by a server of its own.
"""

import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import PageServer, Picture, rgb_of, wait_until  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PAGE_PY = os.path.join(ROOT, "scripts", "web", "page.py")

# The canvas's pixels as base64 of their RGB bytes: what the game drew, at its own size,
# however the page shows it.
READ_CANVAS = rgb_of("""(c => c.getContext("2d").getImageData(0, 0, c.width, c.height).data)(
    document.getElementById("canvas"))""")

# Keeps, from the page's start: the sound files the game looks at (the page is asked about each
# file it stamps), the loudest sample its audio has played, and how and when the audio context
# was made: inside which event, and whether its state ran.
WATCH = """
(() => {
  window.__looked = [];
  window.__audio = {peak: 0, made: null};
  let module;
  Object.defineProperty(window, "Module", {
    configurable: true,
    get() { return module; },
    set(value) {
      module = value;
      const asked = value.fileOnItsWay;
      if (asked)
        value.fileOnItsWay = (path) => { window.__looked.push(path); return asked(path); };
    },
  });
  const Context = window.AudioContext;
  window.AudioContext = function (...args) {
    const context = new Context(...args);
    window.__audio.made = window.event ? window.event.type : "outside any event";
    return context;
  };
  window.AudioContext.prototype = Context.prototype;
  const createProcessor = Context.prototype.createScriptProcessor;
  Context.prototype.createScriptProcessor = function (...args) {
    const node = createProcessor.apply(this, args);
    let handler = null;
    Object.defineProperty(node, "onaudioprocess", {
      get() { return handler; },
      set(f) {
        handler = f;
        node.addEventListener("audioprocess", (event) => {
          handler.call(node, event);
          const samples = event.outputBuffer.getChannelData(0);
          for (let i = 0; i < samples.length; i++)
            window.__audio.peak = Math.max(window.__audio.peak, Math.abs(samples[i]));
        });
      },
    });
    return node;
  };
})();
"""


class AppChecks:
    """Runs each check in a tab of its own of the browser; counts failures with check()."""

    def __init__(self, play):
        self.play = play
        self.browser = play.browser
        self.page = play.page
        self.dis = play.dis
        self.g = play.g
        self.scratch = tempfile.mkdtemp(prefix="count-page-")

    def check(self, what, ok, detail=""):
        return self.play.check(what, ok, detail)

    def close(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    # ---- helpers ---------------------------------------------------------------------------

    def tab(self, width=800, height=600, scale=1, mobile=False, touch=False):
        tab = self.browser.new_tab(width, height, scale, mobile)
        tab.call("Page.addScriptToEvaluateOnNewDocument", source=WATCH)
        if touch:
            tab.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        return tab

    def started(self, tab, seconds=15):
        return wait_until(seconds, lambda: self.evaluate(tab, "!!(window.Module && "
                                                              "Module.stageShown)"))

    @staticmethod
    def evaluate(tab, expression):
        try:
            return tab.evaluate(expression)
        except RuntimeError:  # the page is on its way
            return None

    def canvas(self, tab):
        return Picture(800, 600, base64.b64decode(tab.evaluate(READ_CANVAS)))

    def stage(self, tab):
        return tab.evaluate("(() => { const r = canvas.getBoundingClientRect();"
                            " return [r.left, r.top, r.width, r.height]; })()")

    @staticmethod
    def at(rect, point):
        """A point of the game as a point of the page, where the stage lies at rect."""
        left, top, width, height = rect
        return left + point[0] * width / 800, top + point[1] * height / 600

    def shows(self, tab, picture, area, left_out=(), seconds=5):
        last = [None]

        def same():
            last[0] = self.canvas(tab).differences(picture, area, left_out)
            return last[0] == 0
        return wait_until(seconds, same), last[0]

    def on_task(self, tab, seconds=5, limit=5):
        """The count of the task the canvas shows, once it shows one; 0 when none comes."""
        g = self.g
        task = self.play.task if limit == 5 else Picture.load(os.path.join(self.dis, "main",
                                                                           "2.jpg"))
        ok, _ = self.shows(tab, task, (0, 0, 800, 600), [g["OBJECT_FIELD"], g["TASK_EXIT"]],
                           seconds)
        return self.play.task_count(self.canvas(tab), task) if ok else 0

    def loading_shown(self, tab):
        return self.evaluate(tab, "!document.getElementById('loading').hidden && "
                                  "document.getElementById('loading').innerText") or ""

    def notice(self, tab):
        return self.evaluate(tab, "document.getElementById('notice').hidden ? '' : "
                                  "document.getElementById('notice').innerText") or ""

    def files_of(self, folder):
        """The build's files as its service worker lists them."""
        with open(os.path.join(folder, "sw.js"), encoding="utf-8") as f:
            text = f.read()
        build = re.search(r'^const BUILD = "(\w+)";', text, re.M).group(1)
        files = json.loads(re.search(r"^const FILES = (.*);$", text, re.M).group(1))
        return build, files

    def cached(self, tab, build):
        """The addresses the page's cache of that build holds, and every cache's name."""
        return tab.evaluate("caches.keys().then(async (names) => [names, names.includes("
                            "'count-%s') ? (await (await caches.open('count-%s')).keys())"
                            ".map((r) => new URL(r.url).pathname.slice(1) + new URL(r.url)"
                            ".search) : []])" % (build, build))

    # ---- phones and tablets ----------------------------------------------------------------

    def devices(self):
        """A phone upright and on its side, and a tablet: where the stage lies (the largest size
        that fits, every pixel of it smoothly scaled as no whole number of screen pixels comes
        within 90 % of that), how wide an answer zone is, and a tap on each answer zone shown
        saying its number, the right one opening the reward; on the phone the first tap makes
        the sound start, and the first answer is heard."""
        g = self.g
        zone_width = int(g["ZONES"][0].split("x")[0])
        # name, window, screen pixels a point, the limit, where the stage lies, the least zone
        # width in CSS pixels
        cases = [("a phone upright", (390, 844), 3, 5, [0, 275.75, 390, 292.5], None),
                 ("a phone on its side", (844, 390), 3, 10, [162, 0, 520, 390], 36),
                 ("a tablet", (1180, 820), 2, 5, [1180 / 2 - 1093.33 / 2, 0, 1093.33, 820], None)]
        for name, (width, height), scale, limit, rect, least in cases:
            tab = self.tab(width, height, scale, mobile=True, touch=True)
            try:
                tab.navigate(self.server.url)
                if not self.check(name + ": the game starts", self.started(tab)):
                    continue
                got = self.stage(tab)
                self.check("%s (%d x %d at %d): the stage lies at %r" % (
                    name, width, height, scale, rect), all(abs(a - b) < 0.1 for a, b in
                                                            zip(got, rect)), repr(got))
                zone = zone_width * got[2] / 800
                if least:
                    self.check("%s: an answer zone is %.1f CSS pixels wide, at least %d" % (
                        name, zone, least), zone >= least)
                if name.startswith("a phone upright"):
                    self.check(name + ": the game takes the whole width",
                               abs(got[2] - width) < 0.1, repr(got))
                self.tap_each_zone(tab, name, got, limit, first=(name == "a phone upright"))
                tab.save_screenshot(os.path.join(self.scratch, name.replace(" ", "-") + ".png"))
            finally:
                tab.close()

    def tap_each_zone(self, tab, name, rect, limit, first):
        g = self.g
        if limit == 10:
            tab.tap(*self.at(rect, g["TEN_CLICK"]))
        tab.tap(*self.at(rect, g["PLAY"]))
        count = self.on_task(tab, limit=limit)
        if not self.check(name + ": a tap on Play opens the task", count > 0):
            return
        if first:
            made = tab.evaluate("window.__audio.made")
            self.check(name + ": the first tap made the sound's audio context inside the tap",
                       made in ("pointerdown", "touchend", "mousedown", "touchstart"),
                       repr(made))
        language = tab.evaluate("(navigator.language || 'en').split('-')[0]")
        said = re.compile(r"/Dis/zvuk/%s/(\d+)\.(?:wav|ogg)$" % language)
        for zone in [z for z in range(1, limit + 1) if z != count] + [count]:
            tab.evaluate("window.__looked = []")
            tab.tap(*self.at(rect, g["ZONE_CLICKS"][zone - 1]))
            heard = wait_until(3, lambda: {int(m.group(1)) for m in map(
                said.match, tab.evaluate("window.__looked")) if m} - {count} | (
                {count} if zone == count else set()) or None, 0.02) or set()
            if zone != count:
                self.check("%s: a tap on the zone of %d says %d" % (name, zone, zone),
                           heard == {zone}, "said %r" % sorted(heard))
                continue
            ok, differ = self.shows(tab, Picture.load(os.path.join(self.dis, "avto", "1.jpg")),
                                    (0, 0, 800, 600))
            self.check("%s: a tap on the right zone, %d, opens the reward" % (name, zone), ok,
                       "%s pixels differ" % differ)
        if first:
            peak = wait_until(3, lambda: (lambda p: p if p > 0.05 else 0)(
                tab.evaluate("window.__audio.peak")))
            self.check(name + ": the answers are heard", peak > 0.05,
                       "loudest sample %.3f" % tab.evaluate("window.__audio.peak"))

    # ---- installing and offline --------------------------------------------------------------

    def installable(self):
        """Chromium's own check finds nothing that keeps the page from being installed, and
        the manifest it read names the game, its icons (one made for launchers' own shapes),
        its colours and how it is shown; the page names an icon for iPhones and iPads."""
        tab = self.browser
        tab.navigate(self.server.url)
        self.started(tab)
        errors = tab.call("Page.getInstallabilityErrors").get("installabilityErrors")
        self.check("Chromium's installability check finds no error", errors == [], repr(errors))
        manifest = tab.call("Page.getAppManifest")
        self.check("the app manifest reads without errors", manifest.get("errors") == [],
                   repr(manifest.get("errors")))
        data = json.loads(manifest.get("data") or "{}")
        icons = {(i["sizes"], i.get("purpose", "any")) for i in data.get("icons", [])}
        wanted = {("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")}
        self.check("the manifest has icons of 192 and 512 pixels, one of them maskable",
                   wanted <= icons, repr(sorted(icons)))
        self.check("the manifest names the game and shows it on the whole screen, lying",
                   data.get("name") and data.get("short_name") and
                   data.get("display") in ("fullscreen", "standalone") and
                   data.get("orientation") == "landscape", repr(data))
        self.check("the manifest starts the game where it lies and gives its colours",
                   data.get("start_url") == "./" and data.get("scope") == "./" and
                   data.get("background_color") and data.get("theme_color"), repr(data))
        for name, size in (("icon-192.png", 192), ("icon-512.png", 512),
                           ("icon-maskable-512.png", 512), ("apple-touch-icon.png", 180)):
            path = os.path.join(self.page, name)
            got = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                                 text=True).stdout
            self.check("%s is %d x %d" % (name, size, size), got == "%d %d" % (size, size), got)
        # A launcher may cut the maskable icon to the circle of 80 % in its middle: it is all
        # there, on a plain square.
        mask = os.path.join(self.page, "icon-maskable-512.png")
        raw = subprocess.run(["convert", mask, "-alpha", "off", "-depth", "8", "rgb:-"],
                             capture_output=True, check=True).stdout
        corner = raw[0:3]
        outside = [(x, y) for y in range(0, 512, 4) for x in range(0, 512, 4)
                   if (x - 255.5) ** 2 + (y - 255.5) ** 2 > (0.4 * 512) ** 2 and
                   raw[3 * (y * 512 + x):3 * (y * 512 + x) + 3] != corner]
        self.check("the maskable icon lies within its safe circle, on a plain square",
                   not outside, "%d points outside" % len(outside))
        touch_icon = tab.evaluate("document.querySelector('link[rel=apple-touch-icon]').href")
        self.check("the page names its icon for iPhones and iPads",
                   touch_icon.endswith("apple-touch-icon.png"), repr(touch_icon))

    def offline(self):
        """After one visit, with the server stopped: the page comes again and a whole game
        plays, a theme fetched only in the background included, with its sounds."""
        server = PageServer(self.page)
        tab = self.tab()
        g = self.g
        try:
            build, files = self.files_of(self.page)
            tab.navigate(server.url)
            self.started(tab)
            kept = wait_until(60, lambda: (lambda c: c if c and len(c[1]) == len(files) else None)(
                self.cached(tab, build))) or self.cached(tab, build)
            if not self.check("after one visit, the service worker keeps all %d files of the "
                              "build" % len(files), kept and len(kept[1]) == len(files),
                              repr(kept)):
                return
        finally:
            server.close()
        try:
            tab.reload(wait=False)
            if not self.check("with the server stopped, the game starts again",
                              self.started(tab)):
                return
            rect = [0, 0, 800, 600]
            for theme, click in (("avto", None), ("mult", g["THEME_CLICKS"][7])):
                if click:
                    tab.click(*click)
                tab.click(*g["PLAY"])
                count = self.on_task(tab)
                if not self.check("offline, %s: Play opens a task" % theme, count > 0):
                    return
                for picture in ("1.jpg", "2.jpg"):
                    tab.click(*self.at(rect, g["ZONE_CLICKS"][count - 1]))
                    ok, differ = self.shows(tab, Picture.load(os.path.join(self.dis, theme,
                                                                           picture)),
                                            (0, 0, 800, 600))
                    self.check("offline, %s: the right answer shows %s" % (theme, picture), ok,
                               "%s pixels differ" % differ)
                    tab.key("a", "KeyA", 65, "a")
                    count = self.on_task(tab)
                tab.click(*g["TASK_EXIT_POINT"])
            peak = tab.evaluate("window.__audio.peak")
            self.check("offline, the answers are heard", peak > 0.05, "loudest %.3f" % peak)
            tab.click(*g["MENU_EXIT"])
            self.check("offline, Exit ends the game", wait_until(5, lambda: self.notice(tab)),
                       repr(self.notice(tab)))
        finally:
            tab.close()

    def newer_build(self):
        """A newer build at the same address: the next load shows it (its own script and its
        own first reward), every file fetched is of that build, and once its service worker has
        taken over, the older build's cache is gone."""
        older = os.path.join(self.scratch, "older")
        newer = os.path.join(self.scratch, "newer")
        dis = os.path.join(self.scratch, "dis")
        shutil.copytree(self.page, older, ignore=shutil.ignore_patterns(".work"))
        shutil.copytree(self.page, newer, ignore=shutil.ignore_patterns(".work"))
        shutil.copytree(self.dis, dis)
        # The newer build: its script says so, and its first reward is the older's second.
        with open(os.path.join(newer, "count.js"), "a", encoding="utf-8") as f:
            f.write('\nwindow.__build = "newer";\n')
        shutil.copyfile(os.path.join(self.dis, "avto", "2.jpg"), os.path.join(dis, "avto", "1.jpg"))
        table = os.path.join(self.scratch, "page-files.json")
        packaging = os.path.join(ROOT, "packaging")
        subprocess.run([sys.executable, PAGE_PY, "files", newer, dis, packaging, table],
                       check=True, capture_output=True)
        subprocess.run([sys.executable, PAGE_PY, "seal", newer, packaging, table], check=True,
                       capture_output=True)
        old_build, old_files = self.files_of(older)
        new_build, new_files = self.files_of(newer)
        server = PageServer(older)
        tab = self.tab()
        g = self.g
        try:
            tab.navigate(server.url)
            self.started(tab)
            kept = wait_until(60, lambda: (lambda c: c if c and len(c[1]) == len(old_files)
                                           else None)(self.cached(tab, old_build)))
            if not self.check("the older build is kept whole after one visit", kept,
                              repr(self.cached(tab, old_build))):
                return
            server.serve(newer)
            tab.call("Network.enable")
            tab.reload(wait=False)
            self.started(tab)
            fetched = [e["params"]["request"]["url"] for e in tab.events
                       if e["method"] == "Network.requestWillBeSent"]
            self.check("the next load after the newer build came runs the newer script",
                       tab.evaluate("window.__build") == "newer",
                       repr(tab.evaluate("window.__build")))
            versions = {}
            for name, version, _, *gz in new_files:
                versions[name] = {version} | set(gz)
            older_only = [u for u in fetched if "?v=" in u and u.split("/")[-1].split("?v=")[1]
                          not in versions.get(u.split("/")[-1].split("?")[0].removesuffix(".gz"),
                                              set())]
            self.check("every file the newer page asks for is of the newer build",
                       not older_only, repr(older_only))
            tab.click(*g["PLAY"])
            count = self.on_task(tab)
            if count:
                tab.click(*g["ZONE_CLICKS"][count - 1])
                ok, differ = self.shows(tab, Picture.load(os.path.join(dis, "avto", "1.jpg")),
                                        (0, 0, 800, 600))
                self.check("the newer build's first reward shows", ok, "%s pixels differ" % differ)
            caches = wait_until(60, lambda: (lambda c: c if c and c[0] == ["count-" + new_build]
                                             and len(c[1]) == len(new_files) else None)(
                self.cached(tab, new_build))) or self.cached(tab, new_build)
            self.check("the newer build's worker keeps its files, and the older build's cache "
                       "is gone", caches and caches[0] == ["count-" + new_build] and
                       len(caches[1]) == len(new_files), repr(caches and caches[0]))
            tab.reload(wait=False)
            self.check("loaded again, the page is the newer build",
                       self.started(tab) and tab.evaluate("window.__build") == "newer")
        finally:
            tab.close()
            server.close()

    # ---- presses before their files have come ----------------------------------------------

    def early_presses(self):
        """A tap on Play before the program has come shows the loading sign and is answered
        once it runs; a theme whose pack has not come can be chosen and played, and its reward
        waits for the pack with the loading sign."""
        g = self.g
        tab = self.tab(touch=True)
        try:
            tab.call("Fetch.enable", patterns=[{"urlPattern": "*count.wasm*"}])
            tab.navigate(self.server.url, wait=False)
            held = tab.wait_for_event("Fetch.requestPaused", 10)
            wait_until(5, lambda: self.evaluate(tab, "document.readyState === 'complete'"))
            time.sleep(0.2)
            tab.tap(*g["PLAY"])
            sign = wait_until(3, lambda: self.loading_shown(tab))
            self.check("a tap before the program has come shows the loading sign", sign,
                       repr(sign))
            tab.call("Fetch.continueRequest", requestId=held["requestId"])
            tab.call("Fetch.disable")
            self.check("the tap from before the program ran is answered: the task opens",
                       self.on_task(tab, 10) > 0)
            self.check("the loading sign goes once the game answers",
                       wait_until(3, lambda: not self.loading_shown(tab)))
        finally:
            tab.close()

        tab = self.tab()
        try:
            tab.call("Fetch.enable", patterns=[{"urlPattern": "*/mult.pack*"}])
            tab.navigate(self.server.url)
            held = tab.wait_for_event("Fetch.requestPaused", 15)
            self.started(tab)
            tab.click(*g["THEME_CLICKS"][7])
            tab.click(*g["PLAY"])
            count = self.on_task(tab)
            if not self.check("a theme whose pack has not come is chosen and its task opens",
                              count > 0):
                return
            tab.click(*g["ZONE_CLICKS"][count - 1])
            sign = wait_until(3, lambda: self.loading_shown(tab))
            self.check("its reward waits for the pack, with the loading sign", sign, repr(sign))
            tab.call("Fetch.continueRequest", requestId=held["requestId"])
            tab.call("Fetch.disable")
            ok, differ = self.shows(tab, Picture.load(os.path.join(self.dis, "mult", "1.jpg")),
                                    (0, 0, 800, 600), seconds=10)
            self.check("once the pack has come, the reward shows", ok, "%s pixels differ" % differ)
            self.check("and the loading sign goes", wait_until(3, lambda: not self.loading_shown(
                tab)))
        finally:
            tab.close()

    # ---- what the page says ------------------------------------------------------------------

    def messages(self):
        """A missing count.wasm is named, with its status and a button that tries again; a page
        opened as a file says to serve it and how; only a browser without WebAssembly is told
        it cannot run the game."""
        tab = self.tab()
        try:
            tab.call("Fetch.enable", patterns=[{"urlPattern": "*count.wasm*"}])
            tab.navigate(self.server.url, wait=False)
            held = tab.wait_for_event("Fetch.requestPaused", 10)
            tab.call("Fetch.fulfillRequest", requestId=held["requestId"], responseCode=404,
                     body="")
            tab.call("Fetch.disable")
            said = wait_until(5, lambda: self.notice(tab)) or ""
            self.check("a missing count.wasm is named with its status",
                       "count.wasm could not be loaded from this address: 404" in said, repr(said))
            self.check("without saying the browser cannot run the game",
                       "cannot run" not in said, repr(said))
            button = tab.evaluate("(() => { const b = document.getElementById('notice-button');"
                                  " if (!b) return null; const r = b.getBoundingClientRect();"
                                  " return [r.left + r.width / 2, r.top + r.height / 2,"
                                  " b.innerText]; })()")
            if self.check("the message has a button to try again", button and
                          button[2] == "Try again", repr(button)):
                tab.events = []
                tab.click(button[0], button[1])
                self.check("trying again, with the file there, starts the game",
                           self.started(tab))
        finally:
            tab.close()

        tab = self.tab()
        try:
            tab.navigate("file://" + os.path.abspath(os.path.join(self.page, "index.html")))
            said = wait_until(5, lambda: self.notice(tab)) or ""
            self.check("opened as a file, the page says it must be served, with the commands",
                       "web server" in said and "make web-run" in said and
                       "python3 -m http.server" in said, repr(said))
        finally:
            tab.close()

        tab = self.tab()
        try:
            tab.call("Page.addScriptToEvaluateOnNewDocument", source="delete window.WebAssembly;")
            tab.navigate(self.server.url)
            said = wait_until(5, lambda: self.notice(tab)) or ""
            self.check("a browser without WebAssembly is told it cannot run the game",
                       "This browser cannot run the game" in said, repr(said))
        finally:
            tab.close()

    def run(self):
        self.server = PageServer(self.page)
        try:
            for step in (self.devices, self.early_presses, self.messages,
                         self.offline, self.newer_build, self.installable):
                started = time.monotonic()
                step()
                print("      (%s: %.1f s)" % (step.__name__, time.monotonic() - started))
        finally:
            self.server.close()
