#!/usr/bin/env python3
"""Writes ui/text/BuiltinFontData.cpp, the glyphs of the font the toolkit draws with where a machine
has no font at all, from the public-domain X11 "misc-fixed" fonts (Debian's xfonts-base).

Usage: builtin-font.py [FONT_FOLDER] [OUTPUT]
FONT_FOLDER holds the fonts' .pcf.gz files (default /usr/share/fonts/X11/misc); OUTPUT defaults
to ui/text/BuiltinFontData.cpp of this repository. Only the characters the game and its messages
can need are kept: printable ASCII, Latin-1, Cyrillic and a little punctuation.
"""
import gzip
import os
import struct
import sys

# The faces kept, as (file stem, bold).
FACES = [("6x13", False), ("6x13B", True), ("9x18", False), ("9x18B", True)]

CHARACTERS = (
    list(range(0x20, 0x7F))  # printable ASCII
    + list(range(0xA0, 0x100))  # Latin-1
    + list(range(0x400, 0x460))  # Cyrillic
    + [0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x201E, 0x2026, 0x2116, 0xFFFD]
)

PCF_PROPERTIES, PCF_ACCELERATORS, PCF_METRICS, PCF_BITMAPS = 1 << 0, 1 << 1, 1 << 2, 1 << 3
PCF_BDF_ENCODINGS, PCF_BDF_ACCELERATORS = 1 << 5, 1 << 8
PCF_COMPRESSED_METRICS = 0x100


class Table:
    """One table of a PCF file, read in the byte order its format says."""

    def __init__(self, data, offset):
        self.data = data
        (self.format,) = struct.unpack_from("<i", data, offset)
        self.order = ">" if self.format & 4 else "<"
        self.at = offset + 4

    def read(self, fmt):
        values = struct.unpack_from(self.order + fmt, self.data, self.at)
        self.at += struct.calcsize(self.order + fmt)
        return values if len(values) > 1 else values[0]


def read_pcf(path):
    """The font's ascent, descent, cell width and a map of code point to rows of bits, each row
    a cell-wide integer with the leftmost pixel in the highest bit."""
    data = gzip.open(path).read()
    if data[:4] != b"\x01fcp":
        raise SystemExit(f"{path}: not a PCF font")
    (count,) = struct.unpack_from("<i", data, 4)
    tables = {}
    for i in range(count):
        kind, _fmt, _size, offset = struct.unpack_from("<iiii", data, 8 + 16 * i)
        tables[kind] = offset

    acc = Table(data, tables.get(PCF_BDF_ACCELERATORS, tables[PCF_ACCELERATORS]))
    acc.read("8B")
    ascent, descent = acc.read("ii")

    t = Table(data, tables[PCF_METRICS])
    metrics = []
    if t.format & PCF_COMPRESSED_METRICS:
        for _ in range(t.read("h")):
            metrics.append(tuple(v - 0x80 for v in t.read("5B")))
    else:
        for _ in range(t.read("i")):
            metrics.append(t.read("5hH")[:5])

    t = Table(data, tables[PCF_BITMAPS])
    glyphs = t.read("i")
    offsets = [t.read("i") for _ in range(glyphs)]
    t.read("4i")
    bitmaps = t.at
    pad = 1 << (t.format & 3)
    msbit = bool(t.format & 8)
    if t.format & 0x30:
        raise SystemExit(f"{path}: scan units other than bytes are not read")

    t = Table(data, tables[PCF_BDF_ENCODINGS])
    min2, max2, min1, max1, _default = t.read("5h")
    per_row = max2 - min2 + 1
    indices = [t.read("H") for _ in range(per_row * (max1 - min1 + 1))]

    width = max(m[2] for m in metrics)
    result = {}
    for code in CHARACTERS:
        b1, b2 = code >> 8, code & 0xFF
        if not (min1 <= b1 <= max1 and min2 <= b2 <= max2):
            continue
        index = indices[(b1 - min1) * per_row + (b2 - min2)]
        if index == 0xFFFF:
            continue
        left, right, _advance, g_ascent, g_descent = metrics[index]
        ink = right - left
        stride = (ink + 7) // 8
        stride = (stride + pad - 1) // pad * pad
        rows = [0] * (ascent + descent)
        for r in range(g_ascent + g_descent):
            y = ascent - g_ascent + r
            start = bitmaps + offsets[index] + r * stride
            for x in range(ink):
                byte = data[start + x // 8]
                bit = (byte >> (7 - x % 8)) & 1 if msbit else (byte >> (x % 8)) & 1
                cx = left + x
                if bit and 0 <= y < len(rows) and 0 <= cx < width:
                    rows[y] |= 1 << (15 - cx)
        result[code] = rows
    return ascent, descent, width, result


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/X11/misc"
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "..", "ui", "text",
                                                                "BuiltinFontData.cpp")
    faces = [(stem, bold, read_pcf(os.path.join(folder, stem + ".pcf.gz"))) for stem, bold in FACES]
    codes = [c for c in CHARACTERS if all(c in face[2][3] for face in faces)]

    out = []
    out.append("// The glyphs of the built-in font, from the public-domain X11 misc-fixed fonts")
    out.append("// (\"Public domain font.  Share and enjoy.\"). Written by tools/font/builtin-font.py;")
    out.append("// edit that script, not this file.")
    out.append('#include "text/BuiltinFont.h"')
    out.append("")
    out.append("#include <iterator>")
    out.append("")
    out.append("namespace builtin_font {")
    out.append("namespace {")
    out.append("")
    out.append("// clang-format off")
    out.append("// The characters every face holds, in ascending order.")
    out.append("constexpr char32_t Codes[] = {")
    for i in range(0, len(codes), 10):
        out.append("    " + " ".join(f"0x{c:04X}," for c in codes[i:i + 10]))
    out.append("};")
    for stem, _bold, (ascent, descent, width, glyphs) in faces:
        name = "Rows" + stem.replace("x", "x_")
        out.append("")
        out.append(f"// {stem}: {ascent + descent} rows a glyph, the leftmost pixel in the top bit.")
        out.append(f"constexpr std::uint16_t {name}[] = {{")
        for c in codes:
            out.append(f"    // U+{c:04X}")
            for i in range(0, len(glyphs[c]), 9):
                out.append("    " + " ".join(f"0x{r:04X}," for r in glyphs[c][i:i + 9]))
        out.append("};")
    out.append("// clang-format on")
    out.append("")
    out.append("} // namespace")
    out.append("")
    out.append("const Face Faces[] = {")
    for stem, bold, (ascent, descent, width, _glyphs) in faces:
        name = "Rows" + stem.replace("x", "x_")
        out.append(f"    {{{width}, {ascent + descent}, {ascent}, {'true' if bold else 'false'}, {name}}},")
    out.append("};")
    out.append("const std::size_t FaceCount = std::size(Faces);")
    out.append("const char32_t* const GlyphCodes = Codes;")
    out.append("const std::size_t GlyphCount = std::size(Codes);")
    out.append("")
    out.append("} // namespace builtin_font")
    with open(output, "w") as f:
        f.write("\n".join(out) + "\n")
    print(f"{output}: {len(codes)} characters in {len(faces)} faces")


if __name__ == "__main__":
    main()
