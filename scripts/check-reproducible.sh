#!/usr/bin/env bash
# Builds a preset's artefacts a second time and checks that they are the
# first build's, byte for byte: the program and its .deb (check-package.sh
# made it) for a Linux preset, Clock.exe, the zip and the installer
# (check-zip.sh made them) for mingw. The second build varies what a
# builder's machine varies: the checkout's path, the time (libfaketime, a
# year and a week on), the umask, the locale and the time zone;
# SOURCE_DATE_EPOCH, the last commit's time, is the one date both take. It builds the product alone, no tests. Where the
# first build compiled through ccache, so does the second, with an empty
# cache of its own: every compiler runs, so that one whose output changes
# from run to run shows, and it sees the command line that ccache gave the
# first (the sources' paths relative to the build directory). ccache
# itself keeps the real time: under the faked one it takes the files that
# its other processes have just written for a year old and removes them,
# and the compile falls back to the plain command line. On a difference
# diffoscope prints where the bytes part.
#
# Usage: check-reproducible.sh <preset> [<fixture>]
#   <fixture>  a CMake file (tests/repro) added to the end of CMakeLists.txt
#              of two copies of the checkout, which the script then builds
#              both, the first as the test command builds; a fixture that
#              makes builds differ must fail the check
# Needs: cmake, ninja, git, libfaketime, diffoscope (diffoscope-minimal);
# dpkg-dev for a Linux preset.
set -euo pipefail

if (($# < 1 || $# > 2)); then
    echo "usage: $0 <preset> [<fixture>]" >&2
    exit 2
fi
PRESET=$1
SOURCE=$(realpath "$(dirname "$0")/..")
FIXTURE=""
[[ -z ${2:-} ]] || FIXTURE=$(realpath "$2")
FIRST=$SOURCE/build/$PRESET
[[ -n $FIXTURE || -f $FIRST/CMakeCache.txt ]] || {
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

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$FIRST/CMakeCache.txt"; }
artefacts() { # <build dir>: the artefacts, by the names the builds give them
    if [[ $BACKEND == win32 ]]; then
        printf '%s\n' "$1/Clock.exe" "$1"/Clock-*-win64.zip "$1"/Clock-*-win64-setup.exe
    else
        printf '%s\n' "$1/clock" "$1"/deb/clock_*.deb
    fi
}
# The tracked and new files of the checkout as they are now, at <path>,
# with the fixture if there is one.
copy_checkout() { # <path>
    mkdir -p "$1"
    (cd "$SOURCE" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 tar -c --no-recursion) | tar -x -C "$1"
    [[ -z $FIXTURE ]] || cat "$FIXTURE" >>"$1/CMakeLists.txt"
}
# The product alone, as the first build has it configured, and its
# packages.
build_product() { # <run> <checkout>: builds <checkout>/build/<preset>, each command through <run>
    local run=$1 build=$2/build/$PRESET
    $run cmake --preset "$PRESET" -B "$build" -DCLOCK_BUILD_TESTS=OFF -DCLOCK_BUILD_BENCHMARKS=OFF \
        ${CCACHE:+-DCLOCK_CCACHE=$CCACHE}
    $run cmake --build "$build"
    if [[ $(sed -n 's/^CLOCK_BACKEND:STRING=//p' "$build/CMakeCache.txt") == win32 ]]; then
        $run cmake --build "$build" --target package
    else
        $run cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/deb"
    fi
}
logged() { # <log> <command...>
    local log=$1
    shift
    "$@" >>"$log" 2>&1 || {
        cat "$log" >&2
        bad "a build failed: $*"
        exit 1
    }
}

# The first build: the test command's, or with a fixture one made here.
if [[ -n $FIXTURE ]]; then
    echo "--- the first build, with $FIXTURE"
    copy_checkout "$WORK/clock"
    first_build() { (cd "$WORK/clock" && logged "$WORK/first.log" "$@") || exit 1; }
    build_product first_build "$WORK/clock"
    FIRST=$WORK/clock/build/$PRESET
else
    CCACHE=$(cache_value CLOCK_CCACHE)
fi
BACKEND=$(cache_value CLOCK_BACKEND)
mapfile -t first < <(artefacts "$FIRST")
for file in "${first[@]}"; do
    [[ -f $file ]] || {
        echo "check-reproducible.sh: no $file: build and package $PRESET first" >&2
        exit 2
    }
done

# At another path, deeper. The build directory keeps its place in the
# checkout, as the preset has it: the debug information names the sources
# relative to it.
COPY=$WORK/another/path/clock-$PRESET
copy_checkout "$COPY"
SECOND=$COPY/build/$PRESET
[[ $(umask) == 0002 ]] && other_umask=0022 || other_umask=0002
echo "--- the second build: $COPY, umask $other_umask, LC_ALL=de_DE.UTF-8, TZ=Pacific/Kiritimati, a year on"
SECOND_ENV=(LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 TZ=Pacific/Kiritimati
            LD_PRELOAD="$FAKETIME_LIB" FAKETIME=+373d FAKETIME_DONT_FAKE_MONOTONIC=1
            FAKETIME_SKIP_CMDS=ccache CCACHE_DIR="$WORK/ccache")
second_build() { # <command...>
    (
        umask "$other_umask"
        cd "$COPY"
        logged "$WORK/second.log" env "${SECOND_ENV[@]}" "$@"
    ) || exit 1
}
# Without the preload the time would not vary, and nothing else would tell.
faked=$(env "${SECOND_ENV[@]}" date +%s)
check "the second build's clock reads a year on ($(env "${SECOND_ENV[@]}" date))" \
    test $((faked - $(date +%s))) -gt $((372 * 86400))
started=$SECONDS
build_product second_build "$COPY"
echo "the second build took $((SECONDS - started)) s"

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
