#!/usr/bin/env python3
"""Writes the functions of the static libraries that never wait for the browser, as the JSON list
that emscripten's ASYNCIFY_REMOVE setting reads.

Usage: asyncify-remove.py NM LIBRARY_FOLDER OUTPUT

Asyncify instruments every function that might be on the stack when the program waits for the
browser (the nested loops), and it must count any call through a pointer as such a function;
the decoders (libjpeg, FreeType, SDL_ttf, SDL_mixer) and SDL's pixel, surface and file code
call through pointers everywhere but only ever call back into code that does not wait. Left
uninstrumented they are smaller, and so the program loads, compiles and draws sooner.
"""

import json
import os
import subprocess
import sys

# Whole libraries.
WHOLE = ["libjpeg.a", "libfreetype.a", "libSDL2_ttf.a", "libSDL2_mixer.a"]
# SDL's source files whose functions never wait; its video, events, timer and audio device code
# (SDL_UpdateWindowSurface yields to the browser, SDL_Delay waits) stay instrumented.
SDL = "libSDL2.a"
SDL_FILES = {"SDL_RLEaccel", "SDL_pixels", "SDL_surface", "SDL_stretch", "SDL_fillrect", "SDL_bmp",
             "SDL_rwops", "SDL_audiocvt", "SDL_audiotypecvt", "SDL_wave", "yuv_rgb", "SDL_yuv",
             "SDL_yuv_sw", "SDL_string", "SDL_stdlib", "SDL_iconv", "SDL_malloc", "SDL_rect",
             "SDL_crc32", "SDL_dataqueue"}
SDL_PREFIXES = ("SDL_blit", "SDL_blend", "SDL_draw")


def functions(nm, library):
    """(object file, function) of each function the library defines."""
    listing = subprocess.run([nm, "-A", "--defined-only", library], capture_output=True,
                             text=True, check=True).stdout
    for line in listing.splitlines():
        # "libSDL2.a:SDL_pixels.c.o: 00000123 T SDL_MapRGB"
        fields = line.split()
        if len(fields) == 4 and fields[2] in ("T", "t"):
            member = fields[0].rstrip(":").split(":")[-1]
            yield member.split(".")[0], fields[3]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    nm, folder, output = sys.argv[1:]
    names = set()
    for library in WHOLE:
        names.update(name for _, name in functions(nm, os.path.join(folder, library)))
    for member, name in functions(nm, os.path.join(folder, SDL)):
        if member in SDL_FILES or member.startswith(SDL_PREFIXES):
            names.add(name)
    with open(output + ".new", "w", encoding="utf-8") as f:
        json.dump(sorted(names), f)
    os.replace(output + ".new", output)


if __name__ == "__main__":
    main()
