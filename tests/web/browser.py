"""Headless Chromium driven over the DevTools protocol, and a static server for the page.

Used by the browser test and the web benchmark. Chromium listens on a port of 127.0.0.1 that
it picks itself; the client speaks to it, and to each of its pages in a session of its own,
through python3-websocket. Screenshots are
read back as rows of RGB pixels with ImageMagick, which also decodes the pictures compared.
"""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

import websocket

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "scripts", "web"))
from serve import PageServer  # noqa: E402,F401


class Tab:
    """One page of the browser, spoken to over the browser's connection in a session of its
    own; events of the page are kept in order until taken."""

    def __init__(self, browser, target, context=None):
        self.browser = browser
        self.target = target
        self.context = context
        self.session = browser.send("Target.attachToTarget", targetId=target,
                                    flatten=True)["sessionId"]
        browser.tabs[self.session] = self
        self.events = []
        self.last_input = -1.0
        self.call("Page.enable")
        self.call("Runtime.enable")

    def call(self, method, **params):
        """Sends one command to the page and returns its result."""
        return self.browser.send(method, session=self.session, **params)

    def next_event(self, deadline):
        """Waits for the page's next event; RuntimeError when the deadline passes first."""
        count = len(self.events)
        self.browser.pump(lambda: len(self.events) > count, deadline)
        return self.events[-1]

    def close(self):
        """Closes the page, and the browser context made for it."""
        try:
            self.browser.send("Target.closeTarget", targetId=self.target)
            if self.context:
                self.browser.send("Target.disposeBrowserContext", browserContextId=self.context)
        finally:
            self.browser.tabs.pop(self.session, None)

    def console(self):
        """What the page wrote to its console and the exceptions it threw, so far."""
        lines = []
        for event in self.events:
            params = event.get("params", {})
            if event["method"] == "Runtime.consoleAPICalled":
                lines.append(" ".join(str(a.get("value", a.get("description", "")))
                                      for a in params.get("args", [])))
            elif event["method"] == "Runtime.exceptionThrown":
                details = params.get("exceptionDetails", {})
                lines.append("exception: " + str(details.get("exception", {}).get(
                    "description", details.get("text", ""))))
        return lines

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page (promises awaited)."""
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def navigate(self, url, wait=True):
        """Opens the address; with wait, returns once its load event has fired."""
        self.events = []
        self.call("Page.navigate", url=url)
        if wait:
            self.wait_for_load(url)

    def reload(self, wait=True):
        """Loads the page again, as its reload button does; returns once the new page is there
        (with wait, once it has loaded)."""
        self.call("Runtime.evaluate", expression="window.__leaving = true")
        self.events = []
        self.call("Page.reload")
        deadline = time.monotonic() + 30
        while True:
            try:
                if self.call("Runtime.evaluate", expression="window.__leaving === undefined",
                             returnByValue=True)["result"].get("value"):
                    break
            except RuntimeError:
                pass
            if time.monotonic() > deadline:
                raise RuntimeError("the page did not load again within 30 s")
            time.sleep(0.02)
        if wait:
            self.wait_for_load("the page again")

    def wait_for_load(self, what):
        """Waits for the load event of the page, kept since events were last cleared."""
        deadline = time.monotonic() + 30
        while not any(e["method"] == "Page.loadEventFired" for e in self.events):
            try:
                self.next_event(deadline)
            except RuntimeError:
                raise RuntimeError("%s did not load within 30 s" % what) from None

    def wait_for_event(self, method, seconds=30):
        """The first event of that kind kept since events were last cleared, waited for; taken
        out of the kept events."""
        deadline = time.monotonic() + seconds
        while True:
            for event in self.events:
                if event["method"] == method:
                    self.events.remove(event)
                    return event["params"]
            try:
                self.next_event(deadline)
            except RuntimeError:
                raise RuntimeError("no %s within %d s" % (method, seconds)) from None

    def screenshot(self, x=0, y=0, width=800, height=600, device_scale=1, blocks=1):
        """The screen pixels shown in the area of the page (CSS pixels), as a Picture; with
        blocks, one pixel of each blocks x blocks square of screen pixels."""
        shot = self.call("Page.captureScreenshot", format="png",
                         clip={"x": x, "y": y, "width": width, "height": height, "scale": 1})
        return Picture.decode(base64.b64decode(shot["data"]), round(width * device_scale) // blocks,
                              round(height * device_scale) // blocks, blocks)

    def save_screenshot(self, path):
        """What the page shows, as a PNG file."""
        shot = self.call("Page.captureScreenshot", format="png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def resize(self, width, height, scale=1, mobile=False):
        """Gives the page a window of that many CSS pixels, at scale screen pixels each; mobile
        as a tablet's or a phone's browser lays a page out."""
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=mobile)

    # ---- input, at page coordinates ------------------------------------------------------

    def mouse(self, kind, x, y, clicks=1):
        self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                  buttons=1 if kind == "mousePressed" else 0, clickCount=clicks)

    def move(self, x, y):
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="none")

    def wait_after_last_input(self):
        """Waits as a person would before a press: a screen that has just come on top takes no
        press, of a button or a key, for 0.5 s, and two presses close in time and place would
        pair into a double-click, so a press comes 600 ms after the last click, tap or key at
        the soonest."""
        since = time.monotonic() - self.last_input
        if since < 0.6:
            time.sleep(0.6 - since)
        self.last_input = time.monotonic()

    def click(self, x, y):
        self.wait_after_last_input()
        self.move(x, y)
        self.mouse("mousePressed", x, y)
        self.mouse("mouseReleased", x, y)

    def tap(self, x, y):
        self.wait_after_last_input()
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def key(self, key, code, keycode, text=None):
        self.wait_after_last_input()
        params = {"key": key, "code": code, "windowsVirtualKeyCode": keycode,
                  "nativeVirtualKeyCode": keycode}
        if text is not None:
            params.update(text=text, unmodifiedText=text)
        self.call("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", **params)
        self.call("Input.dispatchKeyEvent", type="keyUp", **params)
        self.last_input = time.monotonic()


class Browser(Tab):
    """One headless Chromium, itself its first page, of the given size in CSS pixels; more
    pages, each in a browser context of its own (its own cache, storage and service workers),
    come from new_tab()."""

    def __init__(self, width=800, height=600, scale=1):
        self.profile = tempfile.mkdtemp(prefix="count-chromium-")
        self.socket = None
        chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        if not chromium:
            raise RuntimeError("chromium is not installed (bash scripts/install-deps.sh web)")
        command = [chromium, "--headless=new", "--disable-gpu", "--disable-quic",
                   "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                   "--user-data-dir=" + self.profile, "--no-first-run",
                   "--no-default-browser-check", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--disable-extensions",
                   "--mute-audio", "--force-color-profile=srgb",
                   "--autoplay-policy=user-gesture-required",
                   "--window-size=%d,%d" % (width, height), "about:blank"]
        # Chromium's sandbox cannot run as root, nor in a chroot (where no user namespace can
        # be made, as in scripts/fresh-machine.sh): there it runs without, as it says when it
        # cannot start with it.
        sandboxed = os.geteuid() != 0
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        while True:
            self.process = subprocess.Popen(command + ([] if sandboxed else ["--no-sandbox"]),
                                            stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 30
            while not (os.path.exists(port_file) and open(port_file).read().count("\n") >= 1):
                if self.process.poll() is not None or time.monotonic() > deadline:
                    break
                time.sleep(0.05)
            else:
                break
            if self.process.poll() is not None and sandboxed:
                print("chromium did not start with its sandbox here; it runs without it",
                      file=sys.stderr)
                sandboxed = False
                continue
            self.close()
            raise RuntimeError("chromium did not open its DevTools port")
        port, path = open(port_file).read().split("\n")[:2]
        self.socket = websocket.create_connection("ws://127.0.0.1:%s%s" % (port, path),
                                                  timeout=30, suppress_origin=True)
        self.next_id = 0
        self.replies = {}
        self.tabs = {}
        targets = self.send("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        Tab.__init__(self, self, page["targetId"])
        self.resize(width, height, scale)

    def new_tab(self, width=800, height=600, scale=1, mobile=False):
        """Another page, in a browser context of its own."""
        context = self.send("Target.createBrowserContext", disposeOnDetach=True)["browserContextId"]
        target = self.send("Target.createTarget", url="about:blank",
                           browserContextId=context)["targetId"]
        tab = Tab(self, target, context)
        tab.resize(width, height, scale, mobile)
        return tab

    def send(self, method, session=None, **params):
        """Sends one command, to the page of the session or to the browser, and returns its
        result; events meanwhile are kept by their pages."""
        self.next_id += 1
        ident = self.next_id
        message = {"id": ident, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.socket.send(json.dumps(message))
        self.pump(lambda: ident in self.replies, time.monotonic() + 60)
        reply = self.replies.pop(ident)
        if "error" in reply:
            raise RuntimeError("%s: %s" % (method, reply["error"]))
        return reply.get("result", {})

    def pump(self, until, deadline):
        """Reads messages, handing each to its page, until until() holds."""
        while not until():
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError("the browser said nothing in time")
            self.socket.settimeout(left)
            try:
                message = json.loads(self.socket.recv())
            except websocket.WebSocketTimeoutException:
                raise RuntimeError("the browser said nothing in time") from None
            if "id" in message:
                self.replies[message["id"]] = message
            elif "method" in message:
                tab = self.tabs.get(message.get("sessionId"))
                if tab is not None:
                    tab.events.append(message)

    def close(self):
        try:
            if getattr(self, "socket", None):
                self.socket.close()
        finally:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)


class Picture:
    """Rows of RGB pixels."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def decode(encoded, width, height, blocks=1):
        """A PNG of (width x height) x blocks pixels; with blocks, the top left pixel of each
        blocks x blocks square."""
        sample = ["-sample", "%dx%d!" % (width, height), "-define",
                  "sample:offset=0"] if blocks > 1 else []
        raw = subprocess.run(["convert", "-"] + sample + ["-alpha", "off", "-depth", "8", "rgb:-"],
                             input=encoded, capture_output=True, check=True).stdout
        return Picture(width, height, raw)

    @staticmethod
    def load(path, overlays=(), scale=1):
        """A picture file, with other files laid over it at (x, y), cut or padded to 800 x 600
        on the plain grey of the screens, and each pixel made a scale x scale block."""
        command = ["convert", "-size", "800x600", "xc:rgb(240,240,240)", path, "-geometry",
                   "+0+0", "-composite"]
        for overlay, x, y in overlays:
            command += [overlay, "-geometry", "+%d+%d" % (x, y), "-composite"]
        command += ["-sample", "%d%%" % (100 * scale), "-alpha", "off", "-depth", "8", "rgb:-"]
        return Picture(800 * scale, 600 * scale,
                       subprocess.run(command, capture_output=True, check=True).stdout)

    def crop(self, x, y, width, height):
        """The area (x, y, width, height) of the picture, as a picture of its own."""
        rows = [self.data[3 * ((y + row) * self.width + x):3 * ((y + row) * self.width + x + width)]
                for row in range(height)]
        return Picture(width, height, b"".join(rows))

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.data[at:at + 3])

    def differences(self, other, area, left_out=()):
        """How many pixels of the area (x, y, w, h) differ, the areas left_out not counted."""
        ax, ay, aw, ah = area
        count = 0
        for y in range(ay, ay + ah):
            row = 3 * y * self.width
            skipped = [(x, x + w) for (x, yy, w, h) in left_out if yy <= y < yy + h]
            if not skipped:
                a = self.data[row + 3 * ax:row + 3 * (ax + aw)]
                b = other.data[row + 3 * ax:row + 3 * (ax + aw)]
                if a == b:
                    continue
            for x in range(ax, ax + aw):
                if any(lo <= x < hi for lo, hi in skipped):
                    continue
                at = row + 3 * x
                if self.data[at:at + 3] != other.data[at:at + 3]:
                    count += 1
        return count


def rgb_of(frame):
    """A script whose value is the RGBA bytes of the JavaScript expression frame as base64 of
    their RGB bytes, for Picture."""
    return """
(() => {
  const frame = %s;
  const rgb = new Uint8Array(frame.length / 4 * 3);
  for (let i = 0, j = 0; i < frame.length; i += 4, j += 3) {
    rgb[j] = frame[i];
    rgb[j + 1] = frame[i + 1];
    rgb[j + 2] = frame[i + 2];
  }
  let text = "";
  for (let i = 0; i < rgb.length; i += 0x8000)
    text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
  return btoa(text);
})()
""" % frame


def wait_until(seconds, condition, step=0.05):
    """Polls condition until it gives a true value or the time is up; returns its last value."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)
