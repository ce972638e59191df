#!/usr/bin/env bash
# Builds a preset's artefacts a second time and checks that they are the
# first build's, byte for byte: the program and its .deb (check-package.sh
# made it) for a Linux preset, Clock.exe, the zip and the installer
# (check-zip.sh made them) for mingw. The second build varies what a
# builder's machine varies: the checkout's path, the time (libfaketime, a year and a week on), the umask, the
# locale and the time zone; SOURCE_DATE_EPOCH, the last commit's time, is
# the one date both take. It compiles without ccache, so that a compiler
# whose output changes from run to run shows, and builds the product
# alone, no tests. On a difference diffoscope prints where the bytes part.
#
# Usage: check-reproducible.sh <preset> [<source>]
#   <source>  the checkout to build the second time (default: this one);
#             the fixtures of tests/repro give one that differs
# Needs: cmake, ninja, git, libfaketime, diffoscope (diffoscope-minimal);
# dpkg-dev for a Linux preset.
set -euo pipefail

if (($# < 1 || $# > 2)); then
    echo "usage: $0 <preset> [<source>]" >&2
    exit 2
fi
PRESET=$1
SOURCE=$(realpath "$(dirname "$0")/..")
FIRST=$SOURCE/build/$PRESET
SECOND_SOURCE=$(realpath "${2:-$SOURCE}")
[[ -f $FIRST/CMakeCache.txt ]] || {
    echo "check-reproducible.sh: $FIRST is no configured build directory" >&2
    exit 2
}
source "$SOURCE/tests/lib/checks.sh"
source "$SOURCE/tests/lib/script.sh"
for tool in cmake:cmake ninja:ninja-build git:git diffoscope:diffoscope-minimal; do
    require "${tool%%:*}" "${tool#*:}"
done
FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[[ -f $FAKETIME_LIB ]] || {
    echo "check-reproducible.sh: no $FAKETIME_LIB (libfaketime)" >&2
    exit 2
}
: "${SOURCE_DATE_EPOCH:=$(git -C "$SOURCE" log -1 --format=%ct)}"
export SOURCE_DATE_EPOCH
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-repro.XXXXXX")

BACKEND=$(sed -n 's/^CLOCK_BACKEND:STRING=//p' "$FIRST/CMakeCache.txt")
artefacts() { # <build dir>: the artefacts, by the names the builds give them
    if [[ $BACKEND == win32 ]]; then
        printf '%s\n' "$1/Clock.exe" "$1"/Clock-*-win64.zip "$1"/Clock-*-win64-setup.exe
    else
        printf '%s\n' "$1/clock" "$1"/deb/clock_*.deb
    fi
}
mapfile -t first < <(artefacts "$FIRST")
for file in "${first[@]}"; do
    [[ -f $file ]] || {
        echo "check-reproducible.sh: no $file: build and package $PRESET first" >&2
        exit 2
    }
done

# The tracked and new files of the checkout as they are now, at another
# path, deeper. The build directory keeps its place in the checkout, as
# the preset has it: the debug information names the sources relative to
# it.
COPY=$WORK/another/path/clock-$PRESET
mkdir -p "$COPY"
(cd "$SECOND_SOURCE" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 tar -c --no-recursion) | tar -x -C "$COPY"
SECOND=$COPY/build/$PRESET

[[ $(umask) == 0002 ]] && other_umask=0022 || other_umask=0002
echo "--- the second build: $COPY, umask $other_umask, LC_ALL=de_DE.UTF-8, TZ=Pacific/Kiritimati, a year on"
second() { # <command...>: run as the second build
    (
        umask "$other_umask"
        cd "$COPY"
        env LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 TZ=Pacific/Kiritimati \
            LD_PRELOAD="$FAKETIME_LIB" FAKETIME=+373d FAKETIME_DONT_FAKE_MONOTONIC=1 "$@"
    ) >>"$WORK/second.log" 2>&1 || {
        cat "$WORK/second.log" >&2
        bad "the second build: $*"
        exit 1
    }
}
started=$SECONDS
second cmake --preset "$PRESET" -B "$SECOND" -DCLOCK_BUILD_TESTS=OFF -DCLOCK_BUILD_BENCHMARKS=OFF \
    -DCLOCK_CCACHE=OFF
second cmake --build "$SECOND"
if [[ $BACKEND == win32 ]]; then
    second cmake --build "$SECOND" --target package
else
    second cpack --config "$SECOND/CPackConfig.cmake" -G DEB -B "$SECOND/deb"
fi
echo "the second build took $((SECONDS - started)) s"
second date
echo "its clock read: $(tail -n 1 "$WORK/second.log")"

echo "--- the same bytes"
build_id() { readelf -n "$1" 2>/dev/null | sed -n 's/^ *Build ID: //p'; }
mapfile -t second_files < <(artefacts "$SECOND")
for i in "${!first[@]}"; do
    a=${first[i]} b=${second_files[i]:-}
    name=${a#"$FIRST"/}
    if [[ -f $b ]] && cmp -s "$a" "$b"; then
        ok "$name: identical ($(stat -c %s "$a") bytes, sha256 $(sha256sum "$a" | cut -c 1-16))"
    elif [[ ! -f $b ]]; then
        bad "$name: the second build made no ${b:-such file}"
    else
        bad "$name differs; diffoscope's first differences:"
        timeout 600 diffoscope --no-progress --text - "$a" "$b" 2>&1 | head -n "${CLOCK_DIFF_LINES:-60}" | sed 's/^/        /' || true
    fi
done
# The program keeps a build ID (debuggers find its symbols by it), in the
# package too.
if [[ $BACKEND != win32 ]]; then
    id=$(build_id "$FIRST/clock")
    check "the program has a build ID (${id:-none})" test -n "$id"
    dpkg-deb -x "${first[1]}" "$WORK/unpacked"
    expect_eq "the packaged program's build ID" "$(build_id "$WORK/unpacked/usr/bin/clock")" "$id"
fi
