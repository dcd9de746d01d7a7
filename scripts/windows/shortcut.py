#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk) holds, one "field: value" line each: the target's
path, the working folder and the icon's file, as the shell would use them.
Usage: shortcut.py <file.lnk>"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80


def zero_ended(data, at, wide):
    if wide:
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[at:end].decode("utf-16-le")
    return data[at:data.index(b"\0", at)].decode("mbcs" if sys.platform == "win32" else "cp1252")


def fields(data):
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise ValueError("not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    result = {}
    if flags & HAS_LINK_INFO:
        size, header, info_flags, _, base, _, suffix = struct.unpack_from("<7I", data, at)
        if info_flags & 1:
            if header >= 0x24:
                wide_base = struct.unpack_from("<I", data, at + 0x1C)[0]
                result["target"] = zero_ended(data, at + wide_base, True)
            else:
                result["target"] = zero_ended(data, at + base, False)
        at += size
    wide = bool(flags & IS_UNICODE)
    for bit, name in ((HAS_NAME, "description"), (HAS_RELATIVE_PATH, "relative path"),
                      (HAS_WORKING_DIR, "working folder"), (HAS_ARGUMENTS, "arguments"),
                      (HAS_ICON_LOCATION, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if wide else 1
            raw = data[at + 2:at + 2 + count * width]
            result[name] = raw.decode("utf-16-le" if wide else "cp1252").rstrip("\0")
            at += 2 + count * width
    return result


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        for name, value in fields(f.read()).items():
            print(f"{name}: {value}")


if __name__ == "__main__":
    main()
