#!/usr/bin/env python3
"""Cuts a font file down to the characters the game can write, for the font built into the
program (drawn where a machine has no font at all), and names the cut under a name of its own.

Usage: fallback-font.py SOURCE.ttf OUTPUT.ttf FAMILY

The faces come from Debian's fonts-liberation2 under the SIL Open Font License 1.1. Its
"Liberation" is a Reserved Font Name, which a cut face (a Modified Version) may not carry, so
the cut takes FAMILY as its name; its copyright and licence entries are kept as they are.
Needs Debian's python3-fonttools.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# What the game and its messages can write: printable ASCII, Latin-1 (with the x of a picture's
# size), Cyrillic, and the punctuation of its texts.
CHARACTERS = (
    list(range(0x20, 0x7F))
    + list(range(0xA0, 0x100))
    + list(range(0x400, 0x460))
    + [0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x201E, 0x2026, 0x2116]
)

# The name table's entries that name the face: family, unique id, full name, PostScript name,
# and the typographic family.
FAMILY_IDS = {1, 3, 4, 6, 16}


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    source, output, family = sys.argv[1:]
    options = subset.Options()
    options.name_IDs = ["*"]  # keeps the copyright (0), licence (13) and its address (14)
    options.name_languages = ["*"]
    options.notdef_outline = True  # a character the face lacks shows as a box
    options.hinting = True
    options.layout_features = ["*"]
    # The text library kerns with the old kern table where it shapes no text of its own.
    options.legacy_kern = True
    font = TTFont(source)
    cutter = subset.Subsetter(options)
    cutter.populate(unicodes=CHARACTERS)
    cutter.subset(font)
    style = font["name"].getDebugName(2) or "Regular"
    for record in font["name"].names:
        if record.nameID in FAMILY_IDS:
            if record.nameID in (1, 16):
                text = family
            elif record.nameID == 6:
                text = family.replace(" ", "") + "-" + style.replace(" ", "")
            else:
                text = family + " " + style
            record.string = text
    font.save(output)


if __name__ == "__main__":
    main()
