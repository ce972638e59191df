#!/usr/bin/env bash
# Builds the .deb from a configured Linux build directory and checks it as
# it would be installed: lintian, the control fields, the file list (and
# that cmake --install puts the same files in place), the copyright and
# changelog, the desktop entry, the AppStream metadata, the icons pixel for
# pixel against the icon art, the manual page; then starts the packaged
# program in a private Xvfb with openbox, finds its window, closes it as a
# user does (Alt+F4) and checks the exit code. The checks are counted by
# tests/lib/checks.sh.
# A build for another architecture (the arm64, i386, armhf, armel, ppc64el,
# s390x and mips64el presets) makes that architecture's package, whose program
# starts under qemu's user mode.
# One line per check, then "N passed, M failed".
#
# Usage: check-package.sh <build-dir>
# Needs: cpack, dpkg-dev, lintian, appstream, desktop-file-utils, file,
# man-db, imagemagick, python3, xvfb, openbox, xdotool, x11-utils; qemu-user
# for another architecture.
set -euo pipefail

if (($# != 1)); then
    echo "usage: $0 <build-dir>" >&2
    exit 2
fi
[[ -f $1/CMakeCache.txt ]] || {
    echo "check-package.sh: $1 is no configured build directory" >&2
    exit 2
}
BUILD=$(realpath "$1")
SOURCE=$(dirname "$(realpath "$0")")/..
SOURCE=$(realpath "$SOURCE")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-package.XXXXXX")
ROOT=$WORK/root
SIZES=(32 64 128 256)
source "$SOURCE/tests/lib/x_session.sh"
source "$SOURCE/tests/lib/program.sh"
source "$SOURCE/tests/lib/checks.sh"

CLOCK_PID=""
session_cleanup() {
    [[ -z $CLOCK_PID ]] || { signal_child KILL "$CLOCK_PID" || true; wait "$CLOCK_PID" 2>/dev/null || true; }
    stop_x_session
}

for tool in cpack:cmake dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev lintian:lintian appstreamcli:appstream \
    desktop-file-validate:desktop-file-utils \
    file:file man:man-db convert:imagemagick python3:python3 Xvfb:xvfb openbox:openbox \
    xdotool:xdotool xprop:x11-utils xwininfo:x11-utils; do
    require "${tool%%:*}" "${tool#*:}"
done

# --- The package ---

echo "--- building the package"
cmake --build "$BUILD" >"$WORK/build.log" 2>&1 || {
    cat "$WORK/build.log" >&2
    exit 1
}
rm -f "$BUILD"/deb/*.deb
(cd "$BUILD" && cpack -G DEB -B "$BUILD/deb") >"$WORK/cpack.log" 2>&1 || {
    cat "$WORK/cpack.log" >&2
    exit 1
}
debs=("$BUILD"/deb/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
    echo "check-package.sh: cpack made no single .deb in $BUILD/deb" >&2
    exit 1
fi
DEB=${debs[0]}
echo "$DEB: $(stat -c %s "$DEB") bytes"

# The package is for the architecture of the program that the build made.
MULTIARCH=$(program_multiarch "$BUILD/clock") || {
    echo "check-package.sh: $BUILD/clock is no program of an architecture known here" >&2
    exit 1
}
ARCH=$(dpkg-architecture -qDEB_HOST_ARCH -t "$MULTIARCH" 2>/dev/null)

field() { dpkg-deb -f "$DEB" "$1"; }
APP_ID=$(sed -n 's/^CLOCK_APP_ID:INTERNAL=//p' "$BUILD/CMakeCache.txt")
VERSION=$(field Version)
echo "Depends: $(field Depends)"
echo "Installed-Size: $(field Installed-Size) KiB"

# Any tag of lintian's default profile (errors and warnings) fails; the
# informational ones are printed too.
echo "--- lintian $(lintian --version | awk '{print $2}')"
status=0
tags=$(lintian --info "$DEB" 2>/dev/null) || status=$?
[[ -z $tags ]] || sed 's/^/        /' <<<"$tags"
if ((status == 0)) && ! grep -q '^[EW]: ' <<<"$tags"; then ok "no error, no warning"; else bad "lintian's tags above"; fi

echo "--- control fields"
expect_eq "Package" "$(field Package)" clock
expect_eq "Architecture" "$(field Architecture)" "$ARCH"
expect_eq "Section" "$(field Section)" x11
check "a Maintainer with an address" grep -q '<.*@.*>' <<<"$(field Maintainer)"
check "a description beyond its summary" test "$(field Description | wc -l)" -gt 1
depends=", $(field Depends),"
for package in fonts-liberation2 libc6 libx11-6 libxft2 libfontconfig1; do
    # Anything but the font comes from dpkg-shlibdeps: its absence means
    # that the libraries were not looked at.
    check "Depends names $package" grep -q ", ${package}[ ,]" <<<"$depends"
done
# Where multiarch cannot install the architecture's libraries, they are in
# a tree of their own with its own database (scripts/install-deps.sh).
TREE=$(cross_tree "$MULTIARCH")
check "installable here (dpkg --no-act)" env ${TREE:+DPKG_ADMINDIR=$TREE/var/lib/dpkg} dpkg --no-act -i "$DEB"

echo "--- files"
dpkg-deb -x "$DEB" "$ROOT"
want=(usr/bin/clock usr/share/applications/$APP_ID.desktop usr/share/metainfo/$APP_ID.metainfo.xml
      usr/share/man/man1/clock.1.gz usr/share/doc/clock/copyright usr/share/doc/clock/changelog.gz)
for size in "${SIZES[@]}"; do
    want+=("usr/share/icons/hicolor/${size}x${size}/apps/clock.png")
done
expect_eq "the files" "$(cd "$ROOT" && find . -type f -printf '%P\n' | sort | xargs)" \
    "$(printf '%s\n' "${want[@]}" | sort | xargs)"
expect_eq "owner of every entry" "$(dpkg-deb -c "$DEB" | awk '{print $2}' | sort -u | xargs)" root/root
is_elf_program() { [[ -x $1 && $(file -b "$1") == ELF*executable* ]]; }
is_stripped() { [[ $(file -b "$1") == *", stripped"* ]]; }
check "usr/bin/clock is an executable ELF" is_elf_program "$ROOT/usr/bin/clock"
check "usr/bin/clock is stripped" is_stripped "$ROOT/usr/bin/clock"
expect_eq "usr/bin/clock's machine" "$(program_multiarch "$ROOT/usr/bin/clock")" "$MULTIARCH"

# The package takes its files from cmake --install: a plain install has
# the same.
cmake --install "$BUILD" --prefix "$WORK/install" >"$WORK/install.log" 2>&1 || cat "$WORK/install.log" >&2
expect_eq "the files of cmake --install" "$(cd "$WORK/install" && find . -type f -printf 'usr/%P\n' | sort | xargs)" \
    "$(printf '%s\n' "${want[@]}" | sort | xargs)"

echo "--- copyright and changelog"
COPYRIGHT=$ROOT/usr/share/doc/clock/copyright
check "copyright in the machine-readable format" \
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$COPYRIGHT"
# The notice and the licence's text in it are LICENSE's, line for line.
license_paragraph() { # the stand-alone License paragraph's text, as plain lines
    awk '/^$/ { paragraph++ } paragraph > 1 && /^ / { sub(/^ /, ""); sub(/^\.$/, ""); print }' "$COPYRIGHT"
}
expect_eq "copyright: LICENSE's notice" "$(sed -n 's/^Copyright: /Copyright (c) /p' "$COPYRIGHT")" \
    "$(grep -m 1 '^Copyright ' "$SOURCE/LICENSE")"
check "copyright: LICENSE's text" cmp <(license_paragraph) <(sed -n '/^Permission /,$p' "$SOURCE/LICENSE")
check "changelog.gz: gzip-valid" gzip -t "$ROOT/usr/share/doc/clock/changelog.gz"
check "changelog.gz: its newest entry is $VERSION" \
    grep -q "^clock ($VERSION) " <(zcat "$ROOT/usr/share/doc/clock/changelog.gz" | head -n 1)

echo "--- desktop entry"
DESKTOP=$ROOT/usr/share/applications/$APP_ID.desktop
entry() { sed -n "s/^$1=//p" "$DESKTOP"; }
check "desktop-file-validate" desktop-file-validate "$DESKTOP"
expect_eq "Name" "$(entry Name)" Clock
expect_eq "Categories" "$(entry Categories)" "Utility;Clock;"
check "a Comment" test -n "$(entry Comment)"
check "Exec names the packaged program" test -x "$ROOT/usr/bin/$(entry Exec)"
check "Icon names the packaged icon" test -f "$ROOT/usr/share/icons/hicolor/32x32/apps/$(entry Icon).png"

echo "--- AppStream metadata"
METAINFO=$ROOT/usr/share/metainfo/$APP_ID.metainfo.xml
# appstreamcli fails on an error or a warning; what it says is printed.
appstream() { # <what> <appstreamcli arguments...>
    local what=$1 report status=0
    shift
    report=$(appstreamcli "$@" 2>&1) || status=$?
    sed 's/^/        /' <<<"$report"
    if ((status == 0)) && ! grep -q '^ *[EW]: ' <<<"$report"; then ok "$what"; else bad "$what"; fi
}
appstream "appstreamcli validate --no-net" validate --no-net "$METAINFO"
# The tree: the launchable names the packaged desktop entry.
appstream "appstreamcli validate-tree --no-net" validate-tree --no-net "$ROOT/usr"
check "component id $APP_ID" grep -q "<id>$APP_ID</id>" "$METAINFO"
check "release $VERSION" grep -q "<release version=\"$VERSION\" date=\"[0-9-]*\"" "$METAINFO"

echo "--- icons"
# The art's RGBA at a size: each art pixel a square block of its colour,
# transparent as 0 0 0 0.
cat >"$WORK/art_rgba.py" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1] + "/tools")
from icon_art import SIZE, read_art
palette, rows = read_art(sys.argv[1] + "/window/MainIcon.txt")
size = int(sys.argv[2])
rgba = {c: b"\0\0\0\0" if v is None else v.to_bytes(3, "big") + b"\xff" for c, v in palette.items()}
for y in range(size):
    row = rows[y * SIZE // size]
    sys.stdout.buffer.write(b"".join(rgba[row[x * SIZE // size]] for x in range(size)))
EOF
is_png_of() { [[ $(file -b "$1") == "PNG image data, $2 x $2,"* ]]; }
for size in "${SIZES[@]}"; do
    png=$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/clock.png
    check "${size}x${size}: PNG of $size x $size" is_png_of "$png" "$size"
    # ImageMagick decodes; the art says what every pixel must be.
    check "${size}x${size}: every pixel as the icon art has it" \
        cmp <(convert "$png" -depth 8 rgba:-) <(python3 "$WORK/art_rgba.py" "$SOURCE" "$size")
done

echo "--- manual page"
MAN=$ROOT/usr/share/man/man1/clock.1.gz
check "gzip-valid" gzip -t "$MAN"
renders_quietly() {
    local warnings
    warnings=$(MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null) || return 1
    [[ -z $warnings ]] || { echo "$warnings"; return 1; }
}
check "man -l renders it without warnings" renders_quietly "$MAN"
rendered=$(MANWIDTH=80 man -l "$MAN" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION "WHAT IT DOES NOT DO" "EXIT STATUS" ENVIRONMENT FILES; do
    check "section $section" grep -qx "$section" <<<"$rendered"
done
check "names version $VERSION" grep -q "^Clock ${VERSION}[[:space:]]" <<<"$rendered"

# --- The packaged program, started as a user starts it ---

echo "--- the installed program in Xvfb"
# clock_observer, the host's, which the build above made: a cross build
# has it in its host build (CLOCK_HOST_DIR, which the presets share).
OBSERVE=$BUILD/tests/e2e/clock_observer
if [[ ! -x $OBSERVE ]]; then
    host=$(sed -n 's/^CLOCK_HOST_DIR:PATH=//p' "$BUILD/CMakeCache.txt")
    OBSERVE=${host:-$BUILD/tests/qemu/host}/tests/e2e/clock_observer
fi
[[ -x $OBSERVE ]] || {
    bad "no clock_observer in $BUILD"
    exit 1
}
start_x_session "$WORK" 1024x768 openbox || {
    bad "the X session did not start"
    exit 1
}

program_command "$ROOT/usr/bin/clock"
[[ ${PROGRAM_COMMAND[0]} != qemu-* ]] || require "${PROGRAM_COMMAND[0]}" qemu-user
echo "started as: ${PROGRAM_COMMAND[*]}"
"${PROGRAM_COMMAND[@]}" >"$WORK/clock.out" 2>"$WORK/clock.err" &
CLOCK_PID=$!
WIN=$("$OBSERVE" find-window Clock 60000) || {
    bad "no window titled \"Clock\" within 60 s; the program said: $(head -c 300 "$WORK/clock.err")"
    exit 1
}
ok "a window titled \"Clock\" appears"
expect_eq "WM_CLASS" "$(xprop -id "$WIN" WM_CLASS | sed 's/^[^=]*= //')" \
    "\"clock\", \"$(entry StartupWMClass)\""
geometry=$(xwininfo -id "$WIN")
# With the font that the package depends on, the window keeps its size.
expect_eq "client size" "$(awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}' <<<"$geometry")" 138x136

# Alt+F4 closes the window that openbox has made active: one that openbox
# has taken (WM_STATE), then activated. A key sent before goes nowhere.
"$OBSERVE" wait-wm-state "$WIN" Normal 60000 || bad "openbox did not take the window within 60 s"
xdotool windowactivate --sync "$WIN" >/dev/null 2>&1 || echo "xdotool could not activate the window"
# openbox lets a few presses in a hundred go by on a loaded machine (the
# window active and focused, a second press closes it), as a user may find
# too: the press goes again every 5 s while the program runs. A generous
# deadline, only to fail: an arm64 build under qemu on a loaded machine
# takes its time.
presses=0 closed=""
while [[ -z $closed ]] && ((presses < 6)); do
    xdotool key --clearmodifiers alt+F4
    presses=$((presses + 1))
    ! wait_for_exit "$CLOCK_PID" 5000 || closed=yes
done
((presses == 1)) || echo "        Alt+F4 pressed $presses times"
if [[ -n $closed ]]; then
    CLOCK_PID=""
    expect_eq "exit code after Alt+F4" "$EXIT_STATUS" 0
    expect_eq "standard error" "$(cat "$WORK/clock.err")" ""
else
    bad "the program still runs 30 s after Alt+F4"
fi
