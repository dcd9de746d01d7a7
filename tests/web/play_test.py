#!/usr/bin/env python3
"""Plays a whole game of the web page in headless Chromium, as a child would, then the page as
an app on phones and tablets, offline and updated (app_test.py), in the same browser.

Usage: play_test.py PAGE_FOLDER DIS_FOLDER

The page is served on 127.0.0.1 and shown in an 800 x 600 window, so that each pixel of the
game is one pixel of the screenshots; what the page shows is compared with the picture files.
Prints one line per check; exits 1 when any failed.
"""

import base64
import os
import shlex
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_test import AppChecks  # noqa: E402
from browser import Browser, PageServer, Picture, rgb_of, wait_until  # noqa: E402

WHOLE = (0, 0, 800, 600)
MENU_BACKGROUND = (200, 160, 300, 170)  # balloons and rainbow, away from every control
CENTRE = (200, 200, 400, 200)
CENTRE_POINT = (400, 300)
TOP_CORNERS = [(0, 0, 100, 40), (700, 0, 100, 40)]


def load_geometry(path):
    """The places of the screens from the geometry.sh the build wrote: areas as (x, y, w, h),
    points as (x, y), lists of either."""
    def area(text):
        size, x, y = text.split("+")
        w, h = size.split("x")
        return int(x), int(y), int(w), int(h)

    def point(text):
        x, y = text.replace(",", " ").split()
        return int(x), int(y)

    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, value = line.split("=", 1)
            values[name] = shlex.split(value.strip("()")) if value.startswith("(") else \
                shlex.split(value)[0]
    g = {
        "FIVE_BUTTON": area(values["FIVE_BUTTON"]),
        "FIVE_CORNER": point(values["FIVE_CORNER"]),
        "OBJECT_FIELD": area(values["OBJECT_FIELD"]),
        "TASK_EXIT": area(values["TASK_EXIT"]),
        "ERROR_AREA": area(values["ERROR_AREA"]),
        "FIVE_CLICK": point(values["FIVE_CLICK"]),
        "PLAY": point(values["PLAY_CLICK"]),
        "TEN_CLICK": point(values["TEN_CLICK"]),
        "ZONES": values["ZONES"],
        "ZONE_AREAS": [area(a) for a in values["ZONES"]],
        "LOW_ZONES": area(values["LOW_ZONES"]),
        "PLAY_AREA": area(values["PLAY"]),
        "MENU_EXIT_AREA": area(values["MENU_EXIT"]),
        "THEME_AREAS": [area(a) for a in values["THEMES"]],
        "THEME_CLICKS": [point(p) for p in values["THEME_CLICKS"]],
        "MENU_EXIT": point(values["MENU_EXIT_CLICK"]),
        "TASK_EXIT_POINT": point(values["TASK_EXIT_CLICK"]),
        "HIGH_NUMBERS_PATCH": point(values["HIGH_NUMBERS_PATCH"]),
        "ZONE_CLICKS": [point(p) for p in values["ZONE_CLICKS"]],
        # The second theme's picture, the planes.
        "AVIA": point(values["THEME_CLICKS"][1]),
        # The squares of each count's objects with limit 5.
        "LAYOUTS": {n: [area(a) for a in values["OBJECTS"][n - 1].split()] for n in range(1, 11)},
    }
    globals().update(g)
    return g


def zone_point(zone):
    return ZONE_CLICKS[zone - 1]


# Keys as the browser gives them: key, code, key code and the text they type.
KEYS = {
    "Tab": ("Tab", "Tab", 9, None),
    "Right": ("ArrowRight", "ArrowRight", 39, None),
    "Left": ("ArrowLeft", "ArrowLeft", 37, None),
    "Enter": ("Enter", "Enter", 13, "\r"),
    "Space": (" ", "Space", 32, " "),
    "Escape": ("Escape", "Escape", 27, None),
}
for digit in range(10):
    KEYS[str(digit)] = (str(digit), "Digit%d" % digit, 48 + digit, str(digit))

# The focus ring: 3 pixels outside its control, its yellow band 2 to 6 pixels in from there.
RING_OUTSIDE = 3
RING_YELLOW = (255, 214, 0)


def ring_area(area):
    x, y, w, h = area
    return x - RING_OUTSIDE, y - RING_OUTSIDE, w + 2 * RING_OUTSIDE, h + 2 * RING_OUTSIDE


def ring_around(shot, area):
    """Whether the shot shows the focus ring round the control area: its yellow band at the
    middle of each side."""
    x, y, w, h = ring_area(area)
    points = [(x + w // 2, y + 3), (x + w // 2, y + h - 4), (x + 3, y + h // 2),
              (x + w - 4, y + h // 2)]
    return all(shot.pixel(px, py) == RING_YELLOW for px, py in points)


# Watches what the page's audio plays: the loudest sample SDL's audio has written so far, and how
# many blocks it has written.
AUDIO_WATCH = """
window.__audio = {peak: 0, blocks: 0, recorded: null, context: null};
const createProcessor = AudioContext.prototype.createScriptProcessor;
AudioContext.prototype.createScriptProcessor = function (...args) {
  const node = createProcessor.apply(this, args);
  window.__audio.context = this;
  let handler = null;
  Object.defineProperty(node, "onaudioprocess", {
    get() { return handler; },
    set(f) {
      handler = f;
      node.addEventListener("audioprocess", (event) => {
        handler.call(node, event);
        const samples = event.outputBuffer.getChannelData(0);
        let peak = 0;
        for (let i = 0; i < samples.length; i++)
          peak = Math.max(peak, Math.abs(samples[i]));
        window.__audio.blocks++;
        window.__audio.peak = Math.max(window.__audio.peak, peak);
        if (window.__audio.recorded)
          window.__audio.recorded.push(new Float32Array(samples));
      });
    },
  });
  return node;
};
"""


# How well a sound file of the game (its bytes in base64) fits what was played since
# __audio.recorded was set: the file decoded by the browser at the page's audio rate, and its best normalised
# cross-correlation with the recording at any lag (both at a quarter of the rate; 1 is a perfect
# fit).
HEARD_FIT = """
window.__fit = async (file) => {
  const buffer = Uint8Array.from(atob(file), (c) => c.charCodeAt(0)).buffer;
  const clip = (await window.__audio.context.decodeAudioData(buffer)).getChannelData(0);
  const quarter = (samples) => {
    const out = new Float32Array(Math.floor(samples.length / 4));
    for (let i = 0; i < out.length; i++)
      out[i] = (samples[4 * i] + samples[4 * i + 1] + samples[4 * i + 2] + samples[4 * i + 3]) / 4;
    return out;
  };
  let length = 0;
  for (const part of window.__audio.recorded) length += part.length;
  const whole = new Float32Array(length);
  let at = 0;
  for (const part of window.__audio.recorded) whole.set(part, at), at += part.length;
  const heard = quarter(whole), wanted = quarter(clip);
  let ww = 0;
  for (const x of wanted) ww += x * x;
  let best = 0;
  for (let lag = 0; lag + wanted.length <= heard.length; lag++) {
    let hw = 0, hh = 0;
    for (let i = 0; i < wanted.length; i++) {
      const h = heard[lag + i];
      hw += h * wanted[i], hh += h * h;
    }
    if (hh > 0 && ww > 0) best = Math.max(best, hw / Math.sqrt(hh * ww));
  }
  return best;
};
"""


# Keeps the canvas's pixels right after the program first puts a frame on it; and, from the
# page's start to the first frame after the game's own first one, each different content the
# canvas held before a frame, in turn: nothing yet, the game's first frame, or something else.
FIRST_FRAME_WATCH = """
(() => {
  window.__firstPresent = null;
  window.__shownInTurn = null;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const result = put.apply(this, args);
    if (window.__firstPresent === null)
      window.__firstPresent = this.getImageData(0, 0, this.canvas.width, this.canvas.height);
    return result;
  };
  function same(a, b) {
    if (a.length !== b.length)
      return false;
    const x = new Uint32Array(a.buffer), y = new Uint32Array(b.buffer);
    for (let i = 0; i < x.length; i++) {
      if (x[i] !== y[i])
        return false;
    }
    return true;
  }
  const shown = [];
  function look() {
    const canvas = document.getElementById("canvas");
    if (canvas && !canvas.hidden) {
      const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      if (!shown.length || !same(pixels, shown[shown.length - 1]))
        shown.push(pixels);
    }
    if (window.Module && window.Module.stageShown) {
      window.__shownInTurn = shown.map((pixels) => pixels.every((v) => v === 0) ? "nothing" :
          same(pixels, window.__firstPresent.data) ? "the game's first frame" : "something else");
    } else {
      requestAnimationFrame(look);
    }
  }
  requestAnimationFrame(look);
})();
"""

# The first present's pixels as base64 of their RGB bytes.
READ_FIRST_PRESENT = rgb_of("window.__firstPresent.data")


class Play:
    def __init__(self, page, dis, g):
        self.page = page
        self.dis = dis
        self.g = g
        self.failures = 0
        self.server = PageServer(page)
        self.browser = Browser()
        # The game's first frame as the page shows it before the program has started.
        with open(os.path.join(page, "first-frame.webp"), "rb") as f:
            self.first_frame = Picture.decode(f.read(), 800, 600)
        self.menu = Picture.load(self.file("main/main.jpg"))
        self.task = Picture.load(self.file("main/2.jpg"),
                                 [(self.file("main/zapl.jpg"), *HIGH_NUMBERS_PATCH)])
        self.grey = Picture(800, 600, bytes([240, 240, 240]) * (800 * 600))
        self.count = 0
        # Where the game lies on the page (CSS pixels) and how many screen pixels wide each of
        # its pixels is shown.
        self.origin = (0, 0)
        self.factor = 1

    def file(self, name):
        return os.path.join(self.dis, name)

    def close(self):
        self.browser.close()
        self.server.close()

    def check(self, what, ok, detail=""):
        print(("ok    " if ok else "FAIL  ") + what + (("  (" + detail + ")") if detail else ""))
        if not ok:
            self.failures += 1
        return ok

    def shot(self):
        """What the game shows, one pixel for each of its own."""
        return self.browser.screenshot(*self.origin, 800, 600, self.factor, self.factor)

    def at(self, point):
        """A point of the game as a point of the page."""
        return point[0] + self.origin[0], point[1] + self.origin[1]

    def press(self, point, tap=False):
        if tap:
            self.browser.tap(*self.at(point))
        else:
            self.browser.click(*self.at(point))

    def shows(self, what, picture, area, left_out=(), timeout=10):
        """Waits until the page shows the picture exactly over the area."""
        last = [None]

        def same():
            last[0] = self.shot().differences(picture, area, left_out)
            return last[0] == 0
        return self.check(what, wait_until(timeout, same), "%s pixels differ" % last[0])

    # ---- the screens ---------------------------------------------------------------------

    def expect_menu(self, what):
        return self.shows(what + ": the menu shows main.jpg where no control lies", self.menu,
                          MENU_BACKGROUND)

    def task_count(self, shot, task=None):
        for n, squares in LAYOUTS.items():
            if shot.differences(task or self.task, OBJECT_FIELD, squares) == 0:
                return n
        return 0

    def expect_task(self, what, left_out=()):
        if not self.shows(what + ": the task screen is on top", self.task, WHOLE,
                          [OBJECT_FIELD, TASK_EXIT, *left_out], timeout=5):
            return False
        shot = self.shot()
        objects = shot.differences(self.task, OBJECT_FIELD)
        self.count = self.task_count(shot)
        return (self.check(what + ": objects on the task screen", objects >= 1000,
                           "%d pixels differ from 2.jpg" % objects) and
                self.check(what + ": the objects lie in the places of a count of %d" % self.count,
                           self.count > 0))

    def wrong_answer(self, what, tap=False):
        zone = 2 if self.count == 1 else 1
        before = self.shot()
        self.press(zone_point(zone), tap)
        word = wait_until(3, lambda: (lambda s: s if s.differences(before, ERROR_AREA) >= 300
                                      else None)(self.shot()), step=0.02)
        if not self.check("%s: a wrong number (%d for %d) writes the word" % (what, zone, self.count),
                          word is not None):
            return
        self.check(what + ": the rest of the task screen stays during the pause",
                   word.differences(before, WHOLE, [ERROR_AREA, TASK_EXIT]) == 0)
        self.shows(what + ": the word's area comes back exactly", before, ERROR_AREA, timeout=3)

    def right_answer(self, what, picture, tap=False):
        self.press(zone_point(self.count), tap)
        name = os.path.relpath(picture, self.dis)
        return self.shows("%s: the right number shows %s" % (what, name), Picture.load(picture),
                          WHOLE, timeout=5)

    def box_shown(self):
        shot = self.shot()
        return (shot.differences(self.grey, CENTRE) >= 200 and
                all(shot.differences(self.grey, c) == 0 for c in TOP_CORNERS))

    def stage_rect(self):
        return self.browser.evaluate("(() => { const r = canvas.getBoundingClientRect();"
                                     " return [r.left, r.top, r.width, r.height]; })()")

    def sizes(self):
        """The menu in other windows: centred at the largest size that fits, black around; at a
        whole number of screen pixels for each of the game's, each a sharp block, where that
        fills 90 % of the size that fits, and at the size that fits, smooth, where not; F11
        and back."""
        b = self.browser
        # window (CSS pixels), screen pixels per CSS pixel, where the stage lies, its factor
        # (none: smooth)
        cases = [((1700, 1300), 1, [50, 50, 1600, 1200], 2),
                 ((1000, 700), 2, [100 / 3, 0, 2800 / 3, 700], None),
                 ((600, 450), 2, [0, 0, 600, 450], None),
                 ((1024, 768), 1, [0, 0, 1024, 768], None),
                 ((1100, 820), 1.5, [50 / 3, 10, 3200 / 3, 800], 2),
                 ((2500, 1900), 1, [50, 50, 2400, 1800], 3)]
        for (width, height), ratio, rect, factor in cases:
            what = "a %d x %d window at %s screen pixels a point" % (width, height, ratio)
            b.resize(width, height, ratio)
            def placed():
                got = self.stage_rect()
                return all(abs(a - b) < 0.02 for a, b in zip(got, rect)) and got
            got = wait_until(3, placed) or self.stage_rect()
            if not self.check(what + ": the game lies at %s" % ["%.2f" % v for v in rect],
                              placed(), repr(got)):
                continue
            smooth = b.evaluate("getComputedStyle(canvas).imageRendering")
            if factor is None:
                self.check(what + ": the game is scaled smoothly", smooth == "auto", smooth)
                continue
            self.check(what + ": the game is scaled sharp", smooth in ("pixelated",
                                                                      "crisp-edges"), smooth)
            picture = Picture.load(self.file("main/main.jpg"), scale=factor)
            area = tuple(v * factor for v in MENU_BACKGROUND)
            x, y, w, h = rect
            # The whole window, cut at the stage's screen pixels: a clip at a fraction of a CSS
            # pixel may be rounded either way.
            shot = b.screenshot(0, 0, width, height, ratio).crop(
                round(x * ratio), round(y * ratio), round(w * ratio), round(h * ratio))
            self.check(what + ": each pixel of the menu is a sharp %d x %d block" % (factor, factor),
                       shot.differences(picture, area) == 0)
            border = b.screenshot(0, 0, width, y, ratio) if y > 0 else None
            self.check(what + ": black around the game",
                       border is None or border.differences(
                           Picture(border.width, border.height,
                                   bytes(3 * border.width * border.height)),
                           (0, 0, border.width, border.height)) == 0)
        b.resize(800, 600, 1)
        wait_until(3, lambda: self.stage_rect() == [0, 0, 800, 600])
        b.key("F11", "F11", 122)
        self.check("F11 puts the page on the whole screen",
                   wait_until(3, lambda: b.evaluate("document.fullscreenElement !== null")))
        b.key("F11", "F11", 122)
        self.check("F11 again brings the window back",
                   wait_until(3, lambda: b.evaluate("document.fullscreenElement === null")))
        b.resize(800, 600, 1)
        self.check("back in the 800 x 600 window, the game fills it",
                   wait_until(3, lambda: self.stage_rect() == [0, 0, 800, 600]),
                   repr(self.stage_rect()))

    def spanish(self):
        """A browser whose preferred languages are Spanish's: its page says the numbers in
        Spanish, the Spanish clip fitting what is played far better than the Russian one."""
        b = self.browser
        b.call("Emulation.setUserAgentOverride", userAgent=b.evaluate("navigator.userAgent"),
               acceptLanguage="es-MX,es,en")
        b.navigate(self.server.url)
        if not self.expect_menu("a page preferring Spanish"):
            return
        self.check("a page preferring Spanish: the browser tells it",
                   b.evaluate("navigator.languages.join(',')") == "es-MX,es,en",
                   b.evaluate("navigator.languages.join(',')"))
        b.click(*PLAY)
        if not self.expect_task("a page preferring Spanish, Play"):
            return
        zone = 2 if self.count == 1 else 1
        b.evaluate("window.__audio.recorded = [], true")
        b.click(*zone_point(zone))
        time.sleep(1.5)
        fits = {}
        for language in ("es", "ru"):
            with open(self.file("zvuk/%s/%d.ogg" % (language, zone)), "rb") as f:
                clip = base64.b64encode(f.read()).decode()
            fits[language] = b.evaluate("window.__fit('%s')" % clip)
        b.evaluate("window.__audio.recorded = null, true")
        self.check("a page preferring Spanish says %d in Spanish" % zone,
                   fits["es"] >= 0.8 and fits["ru"] < fits["es"] - 0.3,
                   "fit of the Spanish clip %.3f, of the Russian %.3f" % (fits["es"], fits["ru"]))
        self.check("a page preferring Spanish is in Spanish",
                   b.evaluate("document.documentElement.lang") == "es",
                   repr(b.evaluate("document.documentElement.lang")))
        b.click(*TASK_EXIT_POINT)
        if not self.expect_menu("a page preferring Spanish, the task's Exit"):
            return
        b.click(*MENU_EXIT)
        self.check("a page preferring Spanish says in Spanish that the game has ended",
                   wait_until(5, lambda: b.evaluate(
                       "document.getElementById('notice').innerText"
                       ".includes('El juego ha terminado.')")),
                   repr(b.evaluate("document.getElementById('notice').innerText")))
        b.call("Emulation.setUserAgentOverride", userAgent=b.evaluate("navigator.userAgent"))

    # ---- before the program runs ----------------------------------------------------------

    def started_as_captured(self, what):
        """Once the game is up: its first frame is the page's picture of it, pixel for pixel,
        and the canvas showed nothing else before it but nothing at all."""
        b = self.browser
        if not self.check(what + ": the game puts its first frame on the canvas", wait_until(
                10, lambda: b.evaluate("window.__shownInTurn !== null"))):
            return
        first = base64.b64decode(b.evaluate(READ_FIRST_PRESENT))
        if self.check(what + ": the game's first frame is 800 x 600", len(first) == 800 * 600 * 3,
                      "%d bytes" % len(first)):
            differ = Picture(800, 600, first).differences(self.first_frame, WHOLE)
            self.check(what + ": first-frame.webp is the game's first frame, pixel for pixel",
                       differ == 0, "%d pixels differ" % differ)
        shown = b.evaluate("window.__shownInTurn")
        self.check(what + ": the canvas showed nothing else before the game's first frame, "
                   "one frame after another", shown in (["the game's first frame"],
                                                       ["nothing", "the game's first frame"]),
                   " then ".join(shown))

    def start_without_picture(self):
        """The page whose picture of the first frame is missing starts the game as before."""
        b = self.browser
        b.call("Fetch.enable", patterns=[{"urlPattern": "*/first-frame.webp*"}])
        b.navigate(self.server.url, wait=False)
        refused = []

        def started():
            for event in [e for e in b.events if e["method"] == "Fetch.requestPaused"]:
                b.events.remove(event)
                b.call("Fetch.fulfillRequest", requestId=event["params"]["requestId"],
                       responseCode=404, body="")
                refused.append(event["params"]["request"]["url"])
            try:
                return b.evaluate("!!(window.Module && Module.stageShown)")
            except RuntimeError:  # the page is on its way
                return False
        up = wait_until(10, started)
        b.call("Fetch.disable")
        if self.check("with first-frame.webp not found, the game starts", up and refused,
                      "refused %r" % refused):
            self.expect_menu("first-frame.webp not found")
            self.started_as_captured("first-frame.webp not found")

    def start_held(self):
        """The page with its program held back on the way: the picture of the game's first frame
        shows; a click on Play and a key meanwhile show the loading sign; once the program
        comes, the game starts as captured and answers the click, not the key."""
        b = self.browser
        b.call("Fetch.enable", patterns=[{"urlPattern": "*/count.wasm*"}])
        b.navigate(self.server.url)
        held = b.wait_for_event("Fetch.requestPaused", 10)
        self.shows("with the program held back on its way, the page shows the game's first "
                   "frame", self.first_frame, WHOLE, timeout=5)
        b.key("a", "KeyA", 65, "a")
        b.click(*PLAY)
        self.check("a key and a click meanwhile: the program has not started, and the loading "
                   "sign shows", b.evaluate("!Module.stageShown && "
                                            "!document.getElementById('loading').hidden"))
        b.call("Fetch.continueRequest", requestId=held["requestId"])
        b.call("Fetch.disable")
        self.started_as_captured("the program let through")
        if self.expect_task("the click from before the program ran is answered"):
            b.click(*TASK_EXIT_POINT)

    # ---- the game ------------------------------------------------------------------------

    def run(self):
        b = self.browser
        # Each load as a first visit: what the page's service worker keeps is checked apart.
        b.call("Network.enable")
        b.call("Network.setBypassServiceWorker", bypass=True)
        b.call("Page.addScriptToEvaluateOnNewDocument", source=AUDIO_WATCH)
        b.call("Page.addScriptToEvaluateOnNewDocument", source=HEARD_FIT)
        b.call("Page.addScriptToEvaluateOnNewDocument", source=FIRST_FRAME_WATCH)
        self.start_without_picture()
        self.start_held()
        if not self.expect_menu("start"):
            return
        self.check("the page is titled with the game's title", b.evaluate("document.title") == "count",
                   repr(b.evaluate("document.title")))
        icon = b.evaluate("fetch(document.querySelector('link[rel=icon]').href)"
                          ".then(r => r.ok && r.headers.get('content-type'))")
        self.check("the page carries the game's icon", icon == "image/png", repr(icon))
        layout = self.stage_rect()
        self.check("the game fills the 800 x 600 window at scale 1", layout == [0, 0, 800, 600],
                   repr(layout))

        self.sizes()
        b.click(*FIVE_CLICK)
        self.shows("the 5 button shows its chosen look when clicked",
                   Picture.load(self.file("main/main.jpg"), [(self.file("main/up5.bmp"), *FIVE_CORNER)]),
                   FIVE_BUTTON, timeout=3)
        self.check("nothing is heard before the first answer", b.evaluate(
            "window.__audio.peak === 0"))
        b.click(*PLAY)
        if not self.expect_task("Play"):
            return
        self.wrong_answer("task 1")
        peak = wait_until(3, lambda: (lambda p: p if p > 0.05 else 0)(
            b.evaluate("window.__audio.peak")))
        self.check("the wrong answer is heard through the browser's audio", peak > 0.05,
                   "loudest sample %.3f, audio context %s" % (
                       b.evaluate("window.__audio.peak"),
                       b.evaluate("Module.SDL2 && Module.SDL2.audioContext"
                                  " && Module.SDL2.audioContext.state")))
        if not self.right_answer("task 1", self.file("avto/1.jpg")):
            return
        b.key("a", "KeyA", 65, "a")
        if not self.expect_task("a key on the reward"):
            return

        # Reward 2 is gone from the packed files: a tap on the right number opens the reward
        # screen with the toolkit's box over it.
        b.evaluate("FS.unlink('/Dis/avto/2.jpg'), true")
        b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        b.tap(*zone_point(self.count))
        self.check("a tap on the right number with avto/2.jpg missing opens the error box "
                   "over the plain reward screen", wait_until(5, self.box_shown))
        b.key("Enter", "Enter", 13, "\r")
        self.shows("Enter closes the box, the reward screen stays plain", self.grey, WHOLE,
                   timeout=3)
        b.key(" ", "Space", 32, " ")
        if not self.expect_task("the space bar on the reward"):
            return
        b.call("Emulation.setTouchEmulationEnabled", enabled=False)

        b.click(*TASK_EXIT_POINT)
        self.expect_menu("task Exit")
        self.shows("the 5 button's chosen look is back on the menu",
                   Picture.load(self.file("main/main.jpg"), [(self.file("main/up5.bmp"), *FIVE_CORNER)]),
                   FIVE_BUTTON, timeout=3)

        # A theme whose pictures came after the game had started.
        b.click(*AVIA)
        b.click(*PLAY)
        if not self.expect_task("aircraft, Play"):
            return
        if not self.right_answer("aircraft", self.file("avia/1.jpg")):
            return
        b.key("b", "KeyB", 66, "b")
        if not self.expect_task("a key on the aircraft's reward"):
            return
        b.click(*TASK_EXIT_POINT)
        self.expect_menu("task Exit after the aircraft")
        b.click(*MENU_EXIT)
        ended = wait_until(5, lambda: b.evaluate(
            "document.getElementById('notice').innerText.includes('The game has ended.') &&"
            " canvas.hidden"))
        self.check("menu Exit ends the game and the page says so", ended,
                   repr(b.evaluate("[canvas.hidden, document.getElementById('notice').innerText]")))
        button = b.evaluate("(() => { const r = document.getElementById('notice-button')"
                            ".getBoundingClientRect(); return [r.left + r.width / 2,"
                            " r.top + r.height / 2, r.width]; })()")
        if not self.check("the ended page offers to start again", button[2] > 0):
            return
        b.events = []
        b.click(button[0], button[1])
        b.wait_for_load("the page started again")
        if self.expect_menu("Play again on the ended page"):
            self.started_as_captured("Play again on the ended page")
        self.spanish()
        self.keys_game()
        self.scanning()

    # ---- without a mouse -----------------------------------------------------------------

    def keys(self, *names):
        """Presses the keys one after the other, each coming up before the next goes down."""
        for name in names:
            self.browser.key(*KEYS[name])

    def expect_ring(self, what, area, timeout=3):
        return self.check(what, wait_until(timeout, lambda: ring_around(self.shot(), area)))

    def keys_game(self):
        """A whole game with the keyboard alone: Tab shows the focus, the arrows take it to the
        aircraft and to 5, Enter presses them and Play, a wrong and a right number key (the
        second press of it 120 ms later leaving the reward), Space on the reward, the arrows
        to the right number and Enter, Escape back to the menu, and Exit."""
        b = self.browser
        zones_ring = ring_area(LOW_ZONES)
        b.navigate(self.server.url)
        if not self.expect_menu("keys"):
            return
        self.keys("Tab")
        self.expect_ring("keys: Tab shows the focus on Play", PLAY_AREA)
        self.keys("Right", "Right", "Right")
        self.expect_ring("keys: the right arrow goes on round to the aircraft", THEME_AREAS[1])
        self.keys("Enter", "Left", "Left", "Left", "Left", "Left")
        self.expect_ring("keys: the left arrow goes back round to 5", FIVE_BUTTON)
        self.keys("Enter")
        x, y, w, h = FIVE_BUTTON
        self.shows("keys: Enter on 5 draws its chosen look, as a click does",
                   Picture.load(self.file("main/main.jpg"),
                                [(self.file("main/up5.bmp"), *FIVE_CORNER)]),
                   (x + 5, y + 5, w - 10, h - 10), timeout=3)
        self.keys("Tab", "Tab", "Enter")
        if not self.expect_task("keys, Enter on Play", [zones_ring]):
            return
        self.expect_ring("keys: the focus shows on the task's 1", ZONE_AREAS[0])
        before = self.shot()
        self.keys(str(2 if self.count == 1 else 1))
        self.check("keys: a wrong number key writes the word", wait_until(
            3, lambda: self.shot().differences(before, ERROR_AREA) >= 300, step=0.02))
        # The right number key, and again 120 ms later, as a child presses twice.
        b.wait_after_last_input()
        digit = KEYS[str(self.count % 10)]
        b.key(*digit)
        time.sleep(0.12)
        b.last_input = 0
        b.key(*digit)
        reward = Picture.load(self.file("avia/1.jpg"))
        if not self.shows("keys: the right number key shows avia/1.jpg", reward, WHOLE,
                          timeout=5):
            return
        time.sleep(0.3)
        self.check("keys: the key again 120 ms after the right answer leaves the reward on "
                   "screen", self.shot().differences(reward, WHOLE) == 0)
        self.keys("Space")
        if not self.expect_task("keys, Space on the reward", [zones_ring]):
            return
        self.keys(*["Right"] * (self.count - 1))
        self.expect_ring("keys: the arrows take the focus to the right number",
                         ZONE_AREAS[self.count - 1])
        self.keys("Enter")
        if not self.shows("keys: Enter on the right number shows avia/2.jpg",
                          Picture.load(self.file("avia/2.jpg")), WHOLE, timeout=5):
            return
        self.keys("Enter")
        if not self.expect_task("keys, Enter on the reward", [zones_ring]):
            return
        self.keys("Escape")
        if not self.expect_menu("keys, Escape on the task"):
            return
        self.expect_ring("keys: back on the menu the focus is on Play", PLAY_AREA)
        self.keys("Right", "Enter")
        self.check("keys: Enter on Exit ends the game and the page says so", wait_until(
            5, lambda: b.evaluate("document.getElementById('notice').innerText"
                                  ".includes('The game has ended.') && canvas.hidden")))

    def scanning(self):
        """The page's address asks for scanning: the focus on Play from the start, a key as
        the switch there, on the right number as the focus comes to it, and on the reward once
        it has shown for half a second; a figure the game cannot take is said on the page."""
        b = self.browser
        zones_ring = ring_area(LOW_ZONES)
        b.navigate(self.server.url + "?scan")
        if not self.expect_menu("?scan"):
            return
        self.expect_ring("?scan: the focus shows on Play from the start", PLAY_AREA)
        self.keys("Space")
        if not self.expect_task("?scan, the switch on Play", [zones_ring]):
            return
        # Seen coming from the one before, the switch lands in the first moments of the focus's
        # 1.5 s on the right number.
        before = TASK_EXIT if self.count == 1 else ZONE_AREAS[self.count - 2]
        came = (wait_until(12, lambda: ring_around(self.shot(), before)) and
                wait_until(3, lambda: ring_around(self.shot(), ZONE_AREAS[self.count - 1])))
        if not self.check("?scan: the focus comes to the right number by itself", came):
            return
        b.last_input = 0
        self.keys("Space")
        if not self.shows("?scan: the switch on the right number shows avto/1.jpg",
                          Picture.load(self.file("avto/1.jpg")), WHOLE, timeout=5):
            return
        self.keys("Space")
        if not self.expect_task("?scan, the switch on the reward after its half second",
                                [zones_ring]):
            return
        # A tap anywhere is the switch too: on the object field, it chooses the number the focus
        # is on, which writes the word or shows the next reward.
        before = self.shot()
        reward = Picture.load(self.file("avto/2.jpg"))
        b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        b.tap(300, 100)
        b.call("Emulation.setTouchEmulationEnabled", enabled=False)
        self.check("?scan: a tap on the objects chooses the number the focus is on", wait_until(
            5, lambda: (lambda shot: shot.differences(before, ERROR_AREA) >= 300 or
                        shot.differences(reward, WHOLE) == 0)(self.shot()), step=0.02))

        b.navigate(self.server.url + "?scan=20")
        said = wait_until(10, lambda: b.evaluate(
            "document.getElementById('notice').innerText"))
        self.check("?scan=20: the page says what --scan takes",
                   bool(said) and "count: --scan takes" in said and "\"20\"" in said,
                   repr(said))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    # The page's build leaves the game's own build, with the geometry.sh it wrote, beside it.
    g = load_geometry(os.path.join(sys.argv[1], ".work", "game", "geometry.sh"))
    play = Play(sys.argv[1], sys.argv[2], g)
    app = AppChecks(play)
    try:
        play.run()
        app.run()
    finally:
        app.close()
        if play.failures:
            for line in play.browser.console():
                print("    the page wrote: " + line)
        play.close()
    if play.failures:
        print("%d checks failed" % play.failures)
        sys.exit(1)
    print("every check passed")


if __name__ == "__main__":
    main()
