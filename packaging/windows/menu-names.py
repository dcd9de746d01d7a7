#!/usr/bin/env python3
"""Writes what Windows' Start menu shows of the game in each language from the desktop entry,
so that both menus say the same and no text is typed twice:

  RC_OUT   string tables for count.exe, one for each language the desktop entry translates
           its Name and Comment into: the shortcut's name and its description (the tooltip);
  WXI_OUT  the English description and the two strings' resource numbers, for the installer.

Usage: menu-names.py DESKTOP_FILE RC_OUT WXI_OUT

Windows Installer (4.0 and later) writes the Shortcut table's DisplayResourceId and
DescriptionResourceId as the indirect strings "@<count.exe>,-<number>", which the shell loads
with the user's display language. The resource loader takes a table in that language (its
region first, then the language alone), else US English: so the untagged, English texts are
tagged US English and every other table carries its language with a neutral region. None is
language-neutral, as the loader would take a neutral table before the user's own language.
"""
import re
import sys

# The string resources' numbers (the shell's "@file,-number").
NAME_ID = 1
DESCRIPTION_ID = 2

# The desktop entry's language tags and the Windows primary language each stands for.
LANGUAGES = {
    "ar": "LANG_ARABIC",
    "ca": "LANG_CATALAN",
    "cs": "LANG_CZECH",
    "de": "LANG_GERMAN",
    "es": "LANG_SPANISH",
    "fi": "LANG_FINNISH",
    "fr": "LANG_FRENCH",
    "hi": "LANG_HINDI",
    "it": "LANG_ITALIAN",
    "nl": "LANG_DUTCH",
    "pl": "LANG_POLISH",
    "pt": "LANG_PORTUGUESE",
    "ru": "LANG_RUSSIAN",
    "tr": "LANG_TURKISH",
    "uk": "LANG_UKRAINIAN",
    "zh": "LANG_CHINESE",
}

KEYS = ("Name", "Comment")


def unescape(value):
    """A desktop entry's string value as it reads: \\s, \\n, \\t, \\r and \\\\ undone."""
    return re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(
        m.group(1), m.group(1)), value)


def read_entry(path):
    """The Name and Comment of the [Desktop Entry] group: {key: {tag or "": text}}."""
    texts = {key: {} for key in KEYS}
    group = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("["):
                group = line.strip()
                continue
            match = re.match(r"([A-Za-z0-9-]+)(?:\[([^]]+)\])?\s*=\s*(.*)$", line)
            if not match:
                sys.exit(f"{path}:{number}: not a key = value line: {line}")
            key, tag, value = match.groups()
            if group == "[Desktop Entry]" and key in KEYS:
                if not value.strip():
                    sys.exit(f"{path}:{number}: {key} is empty")
                texts[key][tag or ""] = unescape(value)
    for key in KEYS:
        if "" not in texts[key]:
            sys.exit(f"{path}: no untagged {key}= line, the English text")
    return texts


def rc_string(text):
    """A wide string literal of the resource compiler, every character outside plain ASCII
    written as its UTF-16 code units, so the script reads the same in any code page."""
    out = []
    for unit in memoryview(text.encode("utf-16-le")).cast("H"):
        char = chr(unit)
        if re.match(r"[A-Za-z0-9 .,:;!?()'/+-]", char):
            out.append(char)
        else:
            out.append("\\x%04x" % unit)
    return 'L"' + "".join(out) + '"'


def xml_text(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    desktop, rc_out, wxi_out = sys.argv[1:]
    texts = read_entry(desktop)
    tags = sorted((set(texts["Name"]) | set(texts["Comment"])) - {""})
    unknown = [tag for tag in tags if tag not in LANGUAGES]
    if unknown:
        sys.exit(f"{desktop}: no Windows language for {', '.join(unknown)}: add it to "
                 f"LANGUAGES in {sys.argv[0]}")

    tables = [("LANG_ENGLISH, SUBLANG_ENGLISH_US", "")]
    tables += [(f"{LANGUAGES[tag]}, SUBLANG_NEUTRAL", tag) for tag in tags]
    lines = [
        f"// The Start menu's texts of the game, made from {desktop.rsplit('/', 1)[-1]} by",
        "// packaging/windows/menu-names.py: its Name and Comment in each language, the",
        "// untagged ones where a language has none.",
        "#include <winresrc.h>",
    ]
    for language, tag in tables:
        name = texts["Name"].get(tag, texts["Name"][""])
        description = texts["Comment"].get(tag, texts["Comment"][""])
        lines += ["", f"LANGUAGE {language}", "STRINGTABLE", "BEGIN",
                  f"    {NAME_ID}, {rc_string(name)}",
                  f"    {DESCRIPTION_ID}, {rc_string(description)}", "END"]
    with open(rc_out, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")

    with open(wxi_out, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n'
                "<!-- The Start menu's shortcut, made from the desktop entry by"
                " packaging/windows/menu-names.py. -->\n"
                "<Include>\n"
                f'  <?define MenuDescription = "{xml_text(texts["Comment"][""])}"?>\n'
                f'  <?define MenuNameResource = "{NAME_ID}"?>\n'
                f'  <?define MenuDescriptionResource = "{DESCRIPTION_ID}"?>\n'
                "</Include>\n")


if __name__ == "__main__":
    main()
