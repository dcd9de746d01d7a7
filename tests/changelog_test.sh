#!/usr/bin/env bash
# The AppStream release notes made from a changelog in the Keep a Changelog form
# (cmake/Changelog.cmake): the unreleased changes and the introduction left out, each release
# with its date, its headings as paragraphs over their lists, items whose lines go on joined,
# Markdown's code, bold and links as AppStream's markup, and XML's own characters escaped; a
# release heading it cannot read stops it with the line.
# Usage: changelog_test.sh <source folder>
set -euo pipefail
generator=$1/cmake/Changelog.cmake
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

cat >"$work/CHANGELOG.md" <<'EOF'
# Changelog

All notable changes; the format is [Keep a Changelog](https://keepachangelog.com/).

## [Unreleased]

### Added

- Something not released yet.

## [2.0.0] - 2027-02-03

A paragraph that goes
on over two lines.

### Added

- `count --mute` & the **M** key, <not a tag>;
  going on: [a link](https://example.org/x) [in brackets].
- Second item.

### Fixed
- A fix.

## [1.0.0] - 2026-12-22

- The first release.

[2.0.0]: https://example.org/compare/1.0.0...2.0.0
EOF

cat >"$work/expected.xml" <<'EOF'
<releases>
    <release version="2.0.0" date="2027-02-03">
      <description>
        <p>A paragraph that goes on over two lines.</p>
        <p>Added:</p>
        <ul>
          <li><code>count --mute</code> &amp; the <em>M</em> key, &lt;not a tag&gt;; going on: a link [in brackets].</li>
          <li>Second item.</li>
        </ul>
        <p>Fixed:</p>
        <ul>
          <li>A fix.</li>
        </ul>
      </description>
    </release>
    <release version="1.0.0" date="2026-12-22">
      <description>
        <ul>
          <li>The first release.</li>
        </ul>
      </description>
    </release>
  </releases>
EOF

cmake -DCHANGELOG="$work/CHANGELOG.md" -DOUTPUT="$work/releases.xml" -P "$generator"
if diff -u "$work/expected.xml" "$work/releases.xml"; then
    echo "PASS: the releases of a changelog as AppStream's <releases>"
else
    echo "FAIL: the releases differ from the expected ones (above)"
    failures=$((failures + 1))
fi

# Headings that are not a release in the form the generator reads stop it, saying which.
for heading in "## 2.0.0 - 2027-02-03" "## [2.0.0]" "## [2.0] - 2027-02-03" "## [2.0.0] - 3 Feb 2027"; do
    printf '# Changelog\n\n%s\n\n- An item.\n' "$heading" >"$work/bad.md"
    if output=$(cmake -DCHANGELOG="$work/bad.md" -DOUTPUT="$work/bad.xml" -P "$generator" 2>&1); then
        echo "FAIL: \"$heading\" was taken as a release heading"
        failures=$((failures + 1))
    elif ! grep -qF "not \"$heading\"" <<<"$output"; then
        echo "FAIL: \"$heading\" stops the generator without naming the line: $output"
        failures=$((failures + 1))
    else
        echo "PASS: \"$heading\" is refused, named in the message"
    fi
done
# A changelog without any release names none to AppStream, so it is refused too.
printf '# Changelog\n\n## [Unreleased]\n\n- Soon.\n' >"$work/none.md"
if cmake -DCHANGELOG="$work/none.md" -DOUTPUT="$work/none.xml" -P "$generator" >/dev/null 2>&1; then
    echo "FAIL: a changelog without a release was taken"
    failures=$((failures + 1))
else
    echo "PASS: a changelog without a release is refused"
fi

[ "$failures" -eq 0 ]
