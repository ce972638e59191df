#!/usr/bin/env bash
# The clock at the moments of tests/e2e/moments.txt: for each row the
# program runs in the row's zone with its wall clock held at the row's
# instant by the tests' wall clock (tests/wallclock, preloaded; its
# monotonic clock and timers run), and a tick's face must be, pixel for
# pixel, the face of the reading that the row expects: that of the
# reference program (the host's build; natively the program itself) in UTC
# at the reading. Each run ends at a close with exit code 0 and nothing on
# standard error. Then the leap second in one run: held at 23:59:60 of
# right/UTC, then at 00:00:00, whose face the tick after must show.
#
# A tick that raises draws nothing (an error box comes instead), so a face
# at a moment is also the proof that the moment raised nothing.
#
# Usage: run_moments.sh [--reference <clock> <its fake_wall_clock library>]
#                       [--table <moments.txt>] [--only <row>] <clock>
#                       <its fake_wall_clock library> <clock_observer>
#                       <screenshot dir>
# Needs: Xvfb (xvfb), openbox, tzdata (right/UTC); for a program of another
# architecture qemu-user.
set -euo pipefail

HERE=$(dirname "$(realpath "$0")")
source "$HERE/../lib/script.sh"
REFERENCE="" REFERENCE_WALL_CLOCK="" TABLE=$HERE/moments.txt ONLY=""
while [[ ${1:-} == --* ]]; do
    case $1 in
    --reference) REFERENCE=$(realpath "$2") REFERENCE_WALL_CLOCK=$(realpath "$3") && shift 3 ;;
    --table) TABLE=$(realpath "$2") && shift 2 ;;
    --only) ONLY=$2 && shift 2 ;;
    *) usage ;;
    esac
done
take_arguments CLOCK WALL_CLOCK OBSERVE SHOTS= -- "$@"
[[ -n $REFERENCE ]] || REFERENCE=$CLOCK REFERENCE_WALL_CLOCK=$WALL_CLOCK
mkdir -p "$SHOTS"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-moments.XXXXXX")

SCREEN_W=1024 SCREEN_H=768
CLIENT_W=138 CLIENT_H=136
source "$HERE/../lib/driver.sh"

# --- The program at a held time ---

# The seconds since the epoch of an instant of the table.
epoch_of() { # <instant>
    if [[ $1 == @* ]]; then echo "${1#@}"; else date -u -d "$1" +%s; fi
}

# The reference's face at the reading in UTC, taken once per reading, in
# READING_FACE.
reading_face() { # <hh:mm:ss>
    local CLOCK_WRAPPER=()
    READING_FACE=$WORK/reading-${1//:/-}.ppm
    [[ ! -s $READING_FACE ]] || return 0
    start_clock_wall "$REFERENCE" "$REFERENCE_WALL_CLOCK" TZ=UTC \
        CLOCK_FAKE_TIME="$(epoch_of "2026-01-01 $1")" -- && find_clock || return 1
    snapshot_when painted-face "reading-${1//:/-}" 30000 || {
        bad "no face of the reference at $1 UTC within 30 s"
        rm -f "$READING_FACE"
        return 1
    }
    stop_clock
}

expect_same_picture() { # <what> <picture> <expected picture>
    if cmp -s "$2" "$3"; then
        ok "$1: the same pixels"
    else
        bad "$1: $(cmp -l "$2" "$3" | wc -l) bytes differ (see $SHOTS)"
    fi
}

# --- Cases ---

ROW_NAME="" ROW_ZONE="" ROW_INSTANT="" ROW_READING="" ROW_WHAT=""

# The zone's settings for env; for "(no file)" CLOCK_WRAPPER also runs the
# program in a mount namespace of its own without /etc/localtime, which
# needs root.
ZONE_SETTINGS=()
take_zone() {
    case $ROW_ZONE in
    "(empty)") ZONE_SETTINGS=(TZ=) ;;
    "(no file)")
        ((EUID == 0)) || return 1
        mkdir -p "$WORK/etc-$ROW_NAME"
        ZONE_SETTINGS=(-u TZ)
        CLOCK_WRAPPER=(unshare -m --propagation private bash "$HERE/without_localtime.sh" "$WORK/etc-$ROW_NAME")
        ;;
    *) ZONE_SETTINGS=("TZ=$ROW_ZONE") ;;
    esac
}

case_row() {
    local CLOCK_WRAPPER=()
    take_zone || {
        LACKING="not root: no mount namespace without /etc/localtime"
        echo "  lacks root, which its mount namespace needs"
        return 0
    }
    reading_face "$ROW_READING" || return 1
    start_clock_wall "$CLOCK" "$WALL_CLOCK" "${ZONE_SETTINGS[@]}" \
        CLOCK_FAKE_TIME="$(epoch_of "$ROW_INSTANT")" -- && find_clock || return 1
    snapshot_when painted-face "$ROW_NAME" 30000 || {
        bad "no face within 30 s: $(head -c 300 "$WORK/clock.err")"
        return 1
    }
    expect_same_picture "$ROW_READING's face" "$WORK/$ROW_NAME.ppm" "$READING_FACE"
    expect_close_exit_0 close WM_DELETE_WINDOW 10000
}

# The tick after the leap second: two ticks after the time moved, so that
# the second read it after the move.
case_leap_second_run() {
    local at_60 at_0
    reading_face 23:59:59 && at_60=$READING_FACE || return 1
    reading_face 00:00:00 && at_0=$READING_FACE || return 1
    echo 1483228826 >"$WORK/held-time"
    start_clock_wall "$CLOCK" "$WALL_CLOCK" TZ=right/UTC CLOCK_FAKE_TIME_FILE="$WORK/held-time" -- &&
        find_clock || return 1
    snapshot_when painted-face leap-60 30000 || {
        bad "no face at 23:59:60 within 30 s: $(head -c 300 "$WORK/clock.err")"
        return 1
    }
    expect_same_picture "23:59:60 as 23:59:59" "$WORK/leap-60.ppm" "$at_60"
    echo 1483228827 >"$WORK/held-time.next"
    mv "$WORK/held-time.next" "$WORK/held-time"
    "$OBSERVE" wait-picture "$WIN" next-face "$WORK/leap-moved.ppm" 30000 >/dev/null &&
        snapshot_when next-face leap-0 30000 >/dev/null || {
        bad "no two ticks within 30 s of the move to 00:00:00"
        return 1
    }
    expect_same_picture "the tick after: 00:00:00" "$WORK/leap-0.ppm" "$at_0"
    expect_close_exit_0 close WM_DELETE_WINDOW 10000
}

# --- Main ---

require Xvfb xvfb
require openbox openbox
[[ -e /usr/share/zoneinfo/right/UTC ]] || require /usr/share/zoneinfo/right/UTC tzdata
for program in "$CLOCK" "$REFERENCE"; do
    program_command "$program" || {
        echo "run_moments.sh: $program is no program of an architecture known here" >&2
        exit 1
    }
    [[ ${PROGRAM_COMMAND[0]} != qemu-* ]] || require "${PROGRAM_COMMAND[0]}" qemu-user
done
start_x || {
    failed=$((failed + 1))
    exit 1
}
RAN=""
while IFS=$'\t' read -r ROW_NAME ROW_ZONE ROW_INSTANT ROW_READING ROW_WHAT; do
    [[ -z $ONLY || $ONLY == "$ROW_NAME" ]] || continue
    RAN=yes
    run_case "$ROW_NAME: $ROW_ZONE at $ROW_INSTANT shows $ROW_READING, $ROW_WHAT" case_row
done < <(grep -v '^#' "$TABLE")
if [[ -z $ONLY || $ONLY == leap-second-run ]]; then
    RAN=yes
    run_case "leap-second-run: right/UTC from 23:59:60 to 00:00:00" case_leap_second_run
fi
[[ -n $RAN ]] || bad "no row named $ONLY"
echo "screenshots in $SHOTS"
