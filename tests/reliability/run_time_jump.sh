#!/usr/bin/env bash
# A jump of the system time while the clock runs: from 03:00 forward to
# 10:10, then back to 03:00 (libfaketime re-reading its timestamp file on
# every call). The first tick after each jump must show the new time, in its
# reading and in the hands on the screen, and the ticks go on once a second.
#
# Usage: run_time_jump.sh <clock_tick_log> <clock_observer>
set -euo pipefail

HERE=$(dirname "$(realpath "$0")")
source "$HERE/../lib/script.sh"
take_arguments TICK_LOG OBSERVE -- "$@"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-time-jump.XXXXXX")
source "$HERE/tick_log.sh"

STAMP=$WORK/faketime
# The time that the program reads becomes <hh:mm:ss> now, and runs on.
set_time() { # <hh:mm:ss>
    local target
    target=$(date -u -d "2026-01-01 $1" +%s)
    printf '%+d\n' $((target - $(date +%s))) >"$STAMP.new"
    mv "$STAMP.new" "$STAMP"
}

# Hand pixels in 5 x 5 boxes at three quarters of the hour hand and at half
# the minute hand, where the second hand does not pass in the few seconds
# after each jump.
HOUR_AT_3=(84 66 89 71) HOUR_AT_10=(53 56 58 61)
MINUTE_AT_0=(67 38 72 43) MINUTE_AT_10=(87 56 92 61)

# The picture of the tick's whole drawing, watched for since before the
# change (watch_next_tick).
expect_hands() { # <name> <hour box...> <minute box...> <old hour box...>
    local picture=$WORK/$1.ppm hour minute old
    picture_of_next_tick || {
        bad "$1: no tick drew the face within 30 s"
        return 1
    }
    hour=$(count "$picture" "${@:2:4}" "$BLUE")
    minute=$(count "$picture" "${@:6:4}" "$RED")
    old=$(count "$picture" "${@:10:4}" "$BLUE")
    if ((hour >= 3 && minute >= 3 && old == 0)); then
        ok "$1: the hands show it ($hour hour, $minute minute pixels; none where the hour hand was)"
    else
        bad "$1: $hour hour and $minute minute pixels where they belong, $old where the hour hand was"
    fi
}

# Jumps when a tick has drawn, so that no tick is under way, and
# checks the tick that follows.
jump_to() { # <hh:mm> <name> <hour box...> <minute box...> <old hour box...>
    local before line
    # Right after a tick has drawn, a second before the next; its line comes
    # right after its drawing.
    before=$(ticks_logged)
    "$OBSERVE" wait-picture "$WIN" next-face "$WORK/before.ppm" 30000 >/dev/null &&
        wait_ticks_past 30 "$before" || {
        bad "no tick before the jump to $1"
        return 1
    }
    before=$(ticks_logged)
    watch_next_tick "$WORK/$2.ppm"
    set_time "$1:30"
    wait_ticks_past 3 "$before" || {
        bad "no tick after the jump to $1"
        return 1
    }
    line=$(tick_line $((before + 1)))
    if [[ ${line#* } == "$1":3* ]]; then ok "$2: the next tick read ${line#* }"; else bad "$2: the next tick read ${line#* }, not $1:3x"; fi
    expect_hands "$2" "${@:3}"
}

require Xvfb xvfb
start_x_session "$WORK" 1024x768
set_time 03:00:30
start_clock_faked "$TICK_LOG" FAKETIME_TIMESTAMP_FILE="$STAMP" FAKETIME_NO_CACHE=1 \
    DONT_FAKE_MONOTONIC=1 TZ=UTC -- || exit 1
wait_window_and_tick
watch_next_tick "$WORK/at 03:00.ppm"
expect_hands "at 03:00" "${HOUR_AT_3[@]}" "${MINUTE_AT_0[@]}" "${HOUR_AT_10[@]}"
jump_to 10:10 "forward to 10:10" "${HOUR_AT_10[@]}" "${MINUTE_AT_10[@]}" "${HOUR_AT_3[@]}"
jump_to 03:00 "back to 03:00" "${HOUR_AT_3[@]}" "${MINUTE_AT_0[@]}" "${HOUR_AT_10[@]}"
last=$(ticks_logged)
wait_ticks_past 3 $((last + 1)) || bad "the ticks stopped after the jumps"

# From the second tick on the ticks come on the wall clock's seconds, which
# the jumps of whole seconds leave where they were: every step after the
# first, the jumps included, is one second of the monotonic clock.
steps=$(awk '/^tick / { if (seen > 1) printf "%d ", $2 - last; last = $2; ++seen }' "$TICKS_LOG")
if awk -v steps="$steps" 'BEGIN { n = split(steps, s, " "); for (i = 1; i <= n; ++i) if (s[i] < 900 || s[i] > 1100) exit 1 }'; then
    ok "$(wc -w <<<"$steps") steps between ticks, all one second: $steps"
else
    bad "steps between ticks (ms): $steps"
fi
((faults == 0))
