#!/usr/bin/env python3
"""Writes the web page's own files around the program the build linked (count.js, count.wasm).

Usage:
  page.py files OUT DIS PACKAGING TABLE   the packs, the icons, the app manifest,
                            index.html and the compressed copies, into OUT; TABLE (JSON) keeps
                            what index.html is told of them for the seal
  page.py seal OUT PACKAGING TABLE        sw.js, the service worker, which names every
                            file of the page with its content hash; written last

The page's files are packed by what needs them first (PACKS below): the start pack holds what
the main menu, the first task of the first theme and its first reward need, each voice and each
other theme is a pack of its own, fetched once the game runs. A pack is b"COUNTPK1", the length
of its index as four bytes (little-endian), the index (JSON: [[path, size], ...]) and the files'
bytes one after another. Files are asked for by their content hash (name?v=HASH), so a cache
never gives one build's file to another build's page.

Every large file that compresses to 90 % or less gets a .gz (gzip -9) and a .br (brotli) copy:
servers that can send them (scripts/web/serve.py, or Apache and nginx set up as
docs/developing.md says) do, and the page itself unpacks the .gz where the browser can
(DecompressionStream), so that a server that compresses nothing sends little too.
"""

import concurrent.futures
import fnmatch
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

# The theme the game starts with, and its first reward: in the start pack.
FIRST_THEME = "avto"
FIRST_REWARD = "1.jpg"
# The licence of the Liberation fonts, which the faces the program carries are cut from.
FONTS_LICENCE = "/usr/share/doc/fonts-liberation2/copyright"
MAGIC = b"COUNTPK1"

# The icon on a plain square, for launchers that cut icons into their own shapes: the square's
# colour, and the part of it the icon takes (a maskable icon's safe circle holds 80 %).
ICON_BACKGROUND = "#ffffff"
MASKABLE_PART = 0.58
APPLE_PART = 0.78
# The letterbox around the game, and the colour the browser gives its own bars.
PAGE_COLOUR = "#000000"


def content_hash(data):
    return hashlib.sha256(data).hexdigest()[:16]


def file_hash(path):
    with open(path, "rb") as f:
        return content_hash(f.read())


def page_files(dis):
    """The files of the page's file system, as {path in it: path on this machine}."""
    found = {}
    for folder, subfolders, names in os.walk(dis):
        subfolders.sort()
        for name in sorted(names):
            source = os.path.join(folder, name)
            found["Dis/" + os.path.relpath(source, dis).replace(os.sep, "/")] = source
    return found


def matches(path, pattern):
    """Whether the path fits the pattern, each * standing within one folder's name."""
    parts, wanted = path.split("/"), pattern.split("/")
    return len(parts) == len(wanted) and all(fnmatch.fnmatchcase(p, w)
                                             for p, w in zip(parts, wanted))


def pack_plan(paths):
    """[(pack name, [paths in it])] in the order the page fetches them, each path in one."""
    top = sorted({p.split("/")[1] for p in paths if p.startswith("Dis/") and p.count("/") >= 2})
    themes = [FIRST_THEME] + [t for t in top if t not in (FIRST_THEME, "main", "zvuk")]
    voices = sorted({p.split("/")[2] for p in paths if matches(p, "Dis/zvuk/*/*")})
    # The sounds of every language (right, wrong) go first; each language's numbers in its own
    # pack.
    rules = [("start", ["Dis/main/*", "Dis/%s/%s" % (FIRST_THEME, FIRST_REWARD), "Dis/zvuk/*"])]
    rules += [("voice-" + v, ["Dis/zvuk/%s/*" % v]) for v in voices]
    rules += [(t, ["Dis/%s/*" % t]) for t in themes]
    plan = {name: [] for name, _ in rules}
    for path in sorted(paths):
        name = next((n for n, patterns in rules if any(matches(path, p) for p in patterns)),
                    None)
        if name is None:
            sys.exit("page.py: %s belongs to no pack of the web page" % path)
        plan[name].append(path)
    return [(name, plan[name]) for name, _ in rules if plan[name]]


def write_pack(out, name, paths, sources):
    index = []
    parts = []
    for path in paths:
        with open(sources[path], "rb") as f:
            data = f.read()
        index.append([path, len(data)])
        parts.append(data)
    head = json.dumps(index, separators=(",", ":"), ensure_ascii=False).encode()
    write_if_changed(os.path.join(out, name + ".pack"),
                     MAGIC + struct.pack("<I", len(head)) + head + b"".join(parts))
    return index


def write_if_changed(path, data):
    """Writes the file unless it holds those bytes already, so that its copies stay."""
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def compressed_copies(out, name):
    """Writes name.gz and name.br when they are worth it; True when written. Copies newer than
    the file are kept."""
    path = os.path.join(out, name)
    copies = [path + ".gz", path + ".br"]
    if all(os.path.exists(c) and os.path.getmtime(c) >= os.path.getmtime(path) for c in copies):
        return True
    for extension in (".gz", ".br"):
        if os.path.exists(path + extension):
            os.remove(path + extension)
    gz = subprocess.run(["gzip", "-9", "-n", "-c", path], capture_output=True, check=True).stdout
    if len(gz) > 0.9 * os.path.getsize(path) or os.path.getsize(path) < 1024:
        return False
    br = subprocess.run(["brotli", "-q", "11", "-c", path], capture_output=True,
                        check=True).stdout
    # Written here rather than by brotli, which would give its copy the file's own time.
    for extension, data in ((".gz", gz), (".br", br)):
        with open(path + extension, "wb") as f:
            f.write(data)
    return True


def without_comments(page):
    """The page without its comments and indentation, which the browser would read before it
    shows anything: HTML comments, those of its style, and lines of its script that are only a
    // comment. The page's script has no string running over lines, which would make that
    unsafe."""
    if "`" in page:
        sys.exit("page.py: index.html has a template string, which comments cannot be taken "
                 "out of line by line")
    page = re.sub(r"<!--.*?-->", "", page, flags=re.S)
    page = re.sub(r"<style>.*?</style>", lambda style: re.sub(r"/\*.*?\*/", "", style.group(0),
                                                               flags=re.S), page, flags=re.S)
    lines = []
    for line in page.split("\n"):
        line = line.strip()
        if line and not line.startswith("//"):
            lines.append(line)
    return "\n".join(lines) + "\n"


def write_icons(out, svg):
    with tempfile.TemporaryDirectory() as scratch:
        def render(size, target):
            subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), svg, "-o", target],
                           check=True)

        def on_square(size, part, target):
            inner = os.path.join(scratch, "inner.png")
            render(round(size * part), inner)
            subprocess.run(["convert", "-size", "%dx%d" % (size, size), "xc:" + ICON_BACKGROUND,
                            inner, "-gravity", "center", "-composite", "-strip",
                            "PNG24:" + target], check=True)
        render(192, os.path.join(out, "icon-192.png"))
        render(512, os.path.join(out, "icon-512.png"))
        on_square(192, MASKABLE_PART, os.path.join(out, "icon-maskable-192.png"))
        on_square(512, MASKABLE_PART, os.path.join(out, "icon-maskable-512.png"))
        on_square(180, APPLE_PART, os.path.join(out, "apple-touch-icon.png"))


def write_manifest(out):
    icons = [{"src": "icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
             {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
             {"src": "icon-maskable-192.png", "sizes": "192x192", "type": "image/png",
              "purpose": "maskable"},
             {"src": "icon-maskable-512.png", "sizes": "512x512", "type": "image/png",
              "purpose": "maskable"}]
    manifest = {"name": "Count", "short_name": "Count",
                "description": "A counting game for young children: count the pictures and "
                               "tap the right number.",
                "id": "./", "start_url": "./", "scope": "./",
                "display": "fullscreen", "display_override": ["fullscreen", "standalone"],
                "orientation": "landscape", "background_color": PAGE_COLOUR,
                "theme_color": PAGE_COLOUR, "categories": ["education", "games", "kids"],
                "icons": icons}
    with open(os.path.join(out, "manifest.webmanifest"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1, ensure_ascii=False)
        f.write("\n")


def versioned(out, name, unpacked_by_page, gz):
    """How the page asks for a file: by its hash, and where the page fetches it itself (not as
    a script or a picture) and a .gz copy is written (gz), by that copy's hash."""
    entry = {"v": file_hash(os.path.join(out, name))}
    if gz and unpacked_by_page:
        entry["gz"] = file_hash(os.path.join(out, name + ".gz"))
    return entry


def write_files(out, dis, packaging, table_path):
    sources = page_files(dis)
    for path in sources.values():
        if not os.path.isfile(path):
            sys.exit("page.py: %s is missing" % path)
    table = {"packs": [], "files": {}}
    for name, paths in pack_plan(sources):
        index = write_pack(out, name, paths, sources)
        table["packs"].append({"name": name, "file": name + ".pack", "files": index})
    # Compressing takes most of the time: the files at once, each on a processor of its own.
    names = [pack["file"] for pack in table["packs"]] + ["count.js", "count.wasm"]
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        copies = dict(zip(names, pool.map(lambda n: compressed_copies(out, n), names)))
    for pack in table["packs"]:
        table["files"][pack["file"]] = versioned(out, pack["file"], True, copies[pack["file"]])
    # Packs this build no longer has, and what builds before packs left.
    for name in os.listdir(out):
        pack = name.split(".pack")[0] + ".pack"
        if (".pack" in name and pack not in table["files"]) or \
                name in ("count.data", "themes.data", "themes.js"):
            os.remove(os.path.join(out, name))
    table["files"]["count.js"] = versioned(out, "count.js", False, copies["count.js"])
    table["files"]["count.wasm"] = versioned(out, "count.wasm", True, copies["count.wasm"])
    # The game's first frame depends on the program and the start pack only, and is captured
    # from this page: it is asked for by their hashes.
    first = hashlib.sha256("".join(table["files"][n]["v"] for n in
                                   ("count.js", "count.wasm", "start.pack")).encode())
    table["files"]["first-frame.webp"] = {"v": first.hexdigest()[:16]}
    write_icons(out, os.path.join(packaging, "icons", "count.svg"))
    shutil.copyfile(os.path.join(packaging, "icons", "count-64.png"), os.path.join(out, "count.png"))
    # The game's licence, and that of the fonts it carries, which asks to be beside them.
    shutil.copyfile(os.path.join(packaging, "..", "LICENSE"), os.path.join(out, "LICENSE.txt"))
    shutil.copyfile(FONTS_LICENCE, os.path.join(out, "fonts-LICENSE.txt"))
    write_manifest(out)
    compressed_copies(out, "manifest.webmanifest")
    with open(os.path.join(packaging, "web", "index.html"), encoding="utf-8") as f:
        page = f.read()
    marker = "/* the build's files */ {}"
    if marker not in page:
        sys.exit("page.py: index.html has no place for the build's files")
    page = page.replace(marker, json.dumps(table, separators=(",", ":")))
    preload = 'href="first-frame.webp"'
    if preload not in page:
        sys.exit("page.py: index.html does not fetch first-frame.webp first")
    page = page.replace(preload, 'href="first-frame.webp?v=%s"' % table["files"]["first-frame.webp"]["v"])
    with open(os.path.join(out, "index.html"), "w", encoding="utf-8") as f:
        f.write(without_comments(page))
    compressed_copies(out, "index.html")
    with open(table_path, "w", encoding="utf-8") as f:
        json.dump(table, f)


def seal(out, packaging, table_path):
    """sw.js: the build's version, the files with their hashes, then the worker's code."""
    with open(table_path, encoding="utf-8") as f:
        table = json.load(f)
    files = []
    for name, entry in sorted(table["files"].items()):
        path = os.path.join(out, name)
        if not os.path.exists(path):
            sys.exit("page.py: %s is missing from %s" % (name, out))
        item = [name, entry["v"], file_hash(path)]
        if "gz" in entry:
            item.append(entry["gz"])
        files.append(item)
    for name in ("index.html", "manifest.webmanifest", "count.png", "icon-192.png",
                 "icon-512.png", "icon-maskable-192.png", "icon-maskable-512.png",
                 "apple-touch-icon.png", "LICENSE.txt", "fonts-LICENSE.txt"):
        files.append([name, None, file_hash(os.path.join(out, name))])
    build = content_hash(json.dumps(files).encode())
    with open(os.path.join(packaging, "web", "sw.js"), encoding="utf-8") as f:
        code = f.read()
    text = ("// The build and its files: [name, the version the page asks for it by (none: by its "
            "name alone),\n// its content hash, the version of its .gz copy].\n"
            "const BUILD = %s;\nconst FILES = %s;\n\n" % (json.dumps(build), json.dumps(files)))
    with open(os.path.join(out, "sw.js"), "w", encoding="utf-8") as f:
        f.write(text + code)
    compressed_copies(out, "sw.js")
    return build


def main():
    if len(sys.argv) == 6 and sys.argv[1] == "files":
        write_files(*sys.argv[2:6])
    elif len(sys.argv) == 5 and sys.argv[1] == "seal":
        print("The page's build %s in %s" % (seal(*sys.argv[2:5]), sys.argv[2]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
