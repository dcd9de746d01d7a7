#!/usr/bin/env bash
# The Start menu's texts of the Windows build, made from the desktop entry
# (packaging/windows/menu-names.py): one string table a language with its Name and Comment,
# the untagged English ones as US English and where a language lacks one, the entry's escapes
# undone, other groups left out, every character outside ASCII as UTF-16 units; the installer's
# English description XML-escaped. A language Windows has no number for, an entry without its
# English texts and an empty text stop it with a message.
# Usage: menu_names_test.sh <source folder>
set -euo pipefail
generator=$1/packaging/windows/menu-names.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

cat >"$work/good.desktop" <<'EOF'
[Desktop Entry]
Type=Application
# A comment line.
Name=Count
Name[de]=Zählen
Name[uk]=Лічба
Comment=Count & "click"
Comment[de]=Zähle\sdie Bilder 🙂
Exec=count

[Desktop Action Other]
Name[fr]=Autre
EOF

cat >"$work/expected.rc" <<'EOF'
// The Start menu's texts of the game, made from good.desktop by
// packaging/windows/menu-names.py: its Name and Comment in each language, the
// untagged ones where a language has none.
#include <winresrc.h>

LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US
STRINGTABLE
BEGIN
    1, L"Count"
    2, L"Count \x0026 \x0022click\x0022"
END

LANGUAGE LANG_GERMAN, SUBLANG_NEUTRAL
STRINGTABLE
BEGIN
    1, L"Z\x00e4hlen"
    2, L"Z\x00e4hle die Bilder \xd83d\xde42"
END

LANGUAGE LANG_UKRAINIAN, SUBLANG_NEUTRAL
STRINGTABLE
BEGIN
    1, L"\x041b\x0456\x0447\x0431\x0430"
    2, L"Count \x0026 \x0022click\x0022"
END
EOF

if python3 "$generator" "$work/good.desktop" "$work/menu.rc" "$work/menu.wxi" 2>"$work/stderr"; then
    if diff -u "$work/expected.rc" "$work/menu.rc"; then
        echo "PASS: the string tables of a desktop entry"
    else
        echo "FAIL: the string tables differ (above)"
        failures=$((failures + 1))
    fi
    if grep -qxF '  <?define MenuDescription = "Count &amp; &quot;click&quot;"?>' "$work/menu.wxi" &&
        grep -qxF '  <?define MenuNameResource = "1"?>' "$work/menu.wxi" &&
        grep -qxF '  <?define MenuDescriptionResource = "2"?>' "$work/menu.wxi"; then
        echo "PASS: the installer's description and resource numbers"
    else
        echo "FAIL: the installer's include file:"
        cat "$work/menu.wxi"
        failures=$((failures + 1))
    fi
else
    echo "FAIL: a good desktop entry is refused: $(cat "$work/stderr")"
    failures=$((failures + 1))
fi

# Entries it must refuse ($3), and what it says of each.
refused() {
    local what=$1 says=$2
    printf '%b' "$3" >"$work/bad.desktop"
    if python3 "$generator" "$work/bad.desktop" "$work/bad.rc" "$work/bad.wxi" 2>"$work/stderr"; then
        echo "FAIL: $what is taken"
        failures=$((failures + 1))
    elif grep -q "$says" "$work/stderr"; then
        echo "PASS: $what is refused: $(cat "$work/stderr")"
    else
        echo "FAIL: $what is refused without saying \"$says\": $(cat "$work/stderr")"
        failures=$((failures + 1))
    fi
}
refused "a language without a Windows number" "no Windows language for xx" \
    '[Desktop Entry]\nName=Count\nComment=C\nName[xx]=X\n'
refused "an entry without an English comment" "no untagged Comment" \
    '[Desktop Entry]\nName=Count\nName[de]=Zählen\nComment[de]=Z\n'
refused "an empty name" "Name is empty" '[Desktop Entry]\nName=Count\nComment=C\nName[de]=\n'

if [ "$failures" -ne 0 ]; then
    echo "FAIL: $failures check(s) of the Start menu's texts"
    exit 1
fi
