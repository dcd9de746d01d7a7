#!/usr/bin/env python3
"""The toolkit's rooms (the folders of ui/) and the includes between them.

  rooms.py map     prints each room with the rooms its files include, and every include that
                   goes against a room's "May use:" line
  rooms.py check   fails (status 1) when a room includes one it may not use, the rooms include
                   each other in a circle, the game (core/, screens/) includes a toolkit header
                   that no room offers it ("For the game:"), or code outside ui/platform/ and
                   the tests' drivers names SDL or X11

Each room states its rules in its README.md: "May use: base, files." and "For the game:
`Forms.h`." (none when the line is missing).
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
UI = os.path.join(ROOT, "ui")
SOURCE_ENDINGS = (".cpp", ".h", ".c", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

# What names SDL (and its libraries) or X11 in code: identifiers and headers.
PLATFORM_NAMES = re.compile(
    r"\b(SDL_\w+|SDLK_\w+|KMOD_\w+|TTF_\w+|Mix_\w+|MIX_\w+|AUDIO_[SUF]\d+\w*|Uint(8|16|32|64)|"
    r"Sint(8|16|32|64)|X[A-Z][a-z]\w*\s*\(|XEvent|Display\s*\*|Window\s+\w+\s*[;=,)]|Atom\b)"
    r"|#\s*include\s*<(SDL|X11/)")
# The tests' drivers: they push the platform's events, read what its window shows, play to its
# dummy audio device and read the display from outside, as a user and a screen would.
DRIVERS = ("tests/", "bench/", "fuzz/", "tools/")
CHECKED = ("ui/", "core/", "screens/")


def rooms():
    return sorted(d for d in os.listdir(UI) if os.path.isdir(os.path.join(UI, d)))


def rules(room):
    """The rooms a room may use and the headers it offers the game, from its README.md."""
    path = os.path.join(UI, room, "README.md")
    text = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
    uses = re.search(r"^May use:(.*)$", text, re.M)
    may = set()
    if uses:
        words = re.findall(r"[a-z]+", uses.group(1))
        may = set(rooms()) - {room} if "every" in words else set(words) & set(rooms())
    offers = re.search(r"^For the game:(.*)$", text, re.M)
    offered = set(re.findall(r"`([^`]+)`", offers.group(1))) if offers else set()
    return may, offered


def sources(top):
    for folder, _, names in os.walk(os.path.join(ROOT, top)):
        for name in sorted(names):
            if name.endswith(SOURCE_ENDINGS):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, ROOT), open(path, encoding="utf-8").read()


def code_only(text):
    """The text with its comments and string literals blanked out, lines kept."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(\\.|[^"\\\n])*"|\'(\\.|[^\'\\\n])*\'', re.S)
    return pattern.sub(lambda m: "" if m.group(0).startswith("//") else
                       re.sub(r"[^\n]", " ", m.group(0)) if m.group(0).startswith("/*") else '""',
                       text)


def includes():
    """Every include of a toolkit header by a room: (file, its room, the room included)."""
    known = set(rooms())
    for room in known:
        for path, text in sources(os.path.join("ui", room)):
            for header in INCLUDE.findall(text):
                target = header.split("/")[0]
                if "/" in header and target in known and target != room:
                    yield path, room, target


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "map"
    if mode not in ("map", "check"):
        print(__doc__)
        return 2
    faults = []
    arrows = {}
    for path, room, target in includes():
        arrows.setdefault(room, set()).add(target)
        may, _ = rules(room)
        if target not in may:
            faults.append(f"{path}: the {room} room includes {target}, which it may not use")
    if mode == "map":
        for room in rooms():
            may, _ = rules(room)
            print(f"{room:9} -> {', '.join(sorted(arrows.get(room, ()))) or '(nothing)'}"
                  f"    (may use: {', '.join(sorted(may)) or 'nothing'})")
    # Circles between rooms, found by walking the arrows.
    state = {}

    def walk(room, trail):
        state[room] = "walking"
        for target in sorted(arrows.get(room, ())):
            if state.get(target) == "walking":
                faults.append("a circle of rooms: " + " -> ".join(trail[trail.index(target):] +
                                                                  [target]))
            elif target not in state:
                walk(target, trail + [target])
        state[room] = "done"

    for room in rooms():
        if room not in state:
            walk(room, [room])
    offered = {f"{room}/{h}" for room in rooms() for h in rules(room)[1]}
    for top in ("core", "screens"):
        for path, text in sources(top):
            for header in INCLUDE.findall(text):
                if header.split("/")[0] in rooms() and header not in offered:
                    faults.append(f"{path}: the game includes {header}, which no room offers it")
    for top in CHECKED:
        for path, text in sources(top):
            if path.startswith("ui/platform/") or path.startswith(DRIVERS):
                continue
            for number, line in enumerate(code_only(text).splitlines(), 1):
                found = PLATFORM_NAMES.search(line)
                if found:
                    faults.append(f"{path}:{number}: names the platform ({found.group(0).strip()})"
                                  " outside ui/platform/")
    for fault in faults:
        print(fault)
    if mode == "check":
        print(f"{len(faults)} faults" if faults else "the rooms keep to their rules")
    return 1 if faults and mode == "check" else 0


if __name__ == "__main__":
    sys.exit(main())
