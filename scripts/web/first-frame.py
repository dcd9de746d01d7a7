#!/usr/bin/env python3
"""Captures the game's own first frame from the built page, as the picture the page shows first.

Usage: first-frame.py PAGE_FOLDER PICTURE_NAME

Serves PAGE_FOLDER on 127.0.0.1, opens it in headless Chromium in an 800 x 600 window, and reads
the canvas's pixels at the moment the program first puts a frame on it. Writes them losslessly
as PAGE_FOLDER/PICTURE_NAME (.png or .webp), once the file, decoded back both by ImageMagick
and by Chromium the way the page draws it, gives every pixel exactly. Any old picture is
removed first, so that the capture never sees it and a failure leaves none behind; a failure
exits 1 with what went wrong.
"""

import base64
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))
from browser import Browser, PageServer, wait_until  # noqa: E402

TIMEOUT = 30

# Keeps a copy of the canvas as it is right after the program's first call that puts pixels on
# it: the first present, which covers the whole canvas.
KEEP_FIRST_PRESENT = """
(() => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  window.__firstPresent = null;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const result = put.apply(this, args);
    if (window.__firstPresent === null) {
      const canvas = this.canvas;
      window.__firstPresent = this.getImageData(0, 0, canvas.width, canvas.height);
    }
    return result;
  };
})();
"""

# The kept frame as [width, height, base64 of its RGBA bytes].
READ_FIRST_PRESENT = """
(() => {
  const frame = window.__firstPresent;
  const bytes = frame.data;
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return [frame.width, frame.height, btoa(text)];
})()
"""

# How many pixels of the picture at the address differ from the kept frame, as the page draws
# it: an image element made a bitmap, drawn on a canvas.
COMPARE_DECODED = """
(async () => {
  const picture = new Image();
  picture.src = %s;
  await new Promise((loaded, failed) => { picture.onload = loaded; picture.onerror = failed; });
  const bitmap = await createImageBitmap(picture);
  const frame = window.__firstPresent;
  if (bitmap.width !== frame.width || bitmap.height !== frame.height)
    return -1;
  const canvas = document.createElement("canvas");
  canvas.width = frame.width;
  canvas.height = frame.height;
  const context = canvas.getContext("2d");
  context.drawImage(bitmap, 0, 0);
  const got = context.getImageData(0, 0, frame.width, frame.height).data;
  let differ = 0;
  for (let i = 0; i < got.length; i += 4) {
    if (got[i] !== frame.data[i] || got[i + 1] !== frame.data[i + 1] ||
        got[i + 2] !== frame.data[i + 2] || got[i + 3] !== frame.data[i + 3])
      differ++;
  }
  return differ;
})()
"""


class CaptureError(Exception):
    pass


def encode(rgb, width, height, path):
    """Writes the RGB bytes losslessly to path, in the format its name ends with, carrying no
    colour or gamma chunk that would let a browser change a pixel."""
    if path.endswith(".png"):
        options = ["-define", "png:compression-level=9", "-define", "png:compression-filter=5",
                   "-define", "png:exclude-chunks=all"]
        target = "PNG24:" + path
    elif path.endswith(".webp"):
        options = ["-define", "webp:lossless=true", "-define", "webp:method=4",
                   "-define", "webp:exact=true", "-quality", "50"]
        target = "WEBP:" + path
    else:
        raise CaptureError("%s: the picture is written as .png or .webp" % path)
    subprocess.run(["convert", "-size", "%dx%d" % (width, height), "-depth", "8", "rgb:-",
                    "-strip"] + options + [target], input=rgb, check=True)
    back = subprocess.run(["convert", path, "-alpha", "off", "-depth", "8", "rgb:-"],
                          capture_output=True, check=True).stdout
    if back != rgb:
        raise CaptureError("%s does not decode to the frame it was written from" % path)


def capture(folder, name):
    final = os.path.join(folder, name)
    stem, extension = os.path.splitext(name)
    written = os.path.join(folder, stem + "-new" + extension)
    for path in (final, written):
        if os.path.exists(path):
            os.remove(path)
    server = PageServer(folder)
    browser = Browser(800, 600)
    try:
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=KEEP_FIRST_PRESENT)
        browser.navigate(server.url)
        # "shown", or "ended" when the page gave up on the program.
        state = wait_until(TIMEOUT, lambda: browser.evaluate(
            "window.Module && Module.stageShown && window.__firstPresent ? 'shown' :"
            " !document.getElementById('notice').hidden ? 'ended' : ''"), 0.02)
        if state != "shown":
            raise CaptureError("the page put no frame of the game on its canvas%s%s" % (
                " but ended" if state == "ended" else " within %d s" % TIMEOUT,
                "".join("\n  the page wrote: " + line for line in browser.console())))
        width, height, data = browser.evaluate(READ_FIRST_PRESENT)
        rgba = base64.b64decode(data)
        if (width, height) != (800, 600) or len(rgba) != 4 * width * height:
            raise CaptureError("the game's first frame is %d x %d, not 800 x 600" % (width, height))
        if any(alpha != 255 for alpha in rgba[3::4]):
            raise CaptureError("the game's first frame has pixels that are not opaque")
        rgb = bytearray(3 * width * height)
        for channel in range(3):
            rgb[channel::3] = rgba[channel::4]
        rgb = bytes(rgb)
        if rgb == rgb[:3] * (width * height):
            raise CaptureError("the game's first frame is one plain colour")
        encode(rgb, width, height, written)
        differ = browser.evaluate(COMPARE_DECODED % repr(server.url + os.path.basename(written)))
        if differ != 0:
            raise CaptureError("%s, drawn by Chromium, differs from the game's first frame in %s"
                               " pixels" % (written, "its size" if differ < 0 else differ))
        os.replace(written, final)
        return os.path.getsize(final)
    finally:
        browser.close()
        server.close()
        if os.path.exists(written):
            os.remove(written)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    folder, name = sys.argv[1], sys.argv[2]
    started = time.monotonic()
    try:
        size = capture(folder, name)
    except (CaptureError, RuntimeError, subprocess.CalledProcessError, OSError) as error:
        sys.exit("Cannot capture the game's first frame for the web page: %s" % error)
    print("The game's first frame: %s, %d bytes (%.1f s)" % (
        os.path.join(folder, name), size, time.monotonic() - started))


if __name__ == "__main__":
    main()
