#!/usr/bin/env bash
# The clock's ticks against the wall clock, in a private Xvfb:
#   on-the-second  from the second tick on, each tick reads a new second,
#                  every second once, and just after its start: 100 ms at
#                  most in the median (a tick takes well under 1 ms; the
#                  bound leaves a loaded machine room);
#   asleep         minimised under openbox, the program does not run at all
#                  (no tick, no time on a processor, no read or write);
#                  restored, it repaints the background and the label, and
#                  the next tick draws the very face of before (the time is
#                  held at 10:10:30, the timers running).
#
# Usage: run_seconds.sh <clock_tick_log> <clock_observer> on-the-second|asleep
set -euo pipefail

HERE=$(dirname "$(realpath "$0")")
source "$HERE/../lib/script.sh"
take_arguments TICK_LOG OBSERVE TICK_CASE= -- "$@"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-seconds.XXXXXX")
source "$HERE/tick_log.sh"

# The readings of the ticks after the first: "<second of the day> <ms>".
readings() {
    awk '/^tick / && ++i > 1 { split($3, t, /[:.]/); print t[1] * 3600 + t[2] * 60 + t[3], t[4] + 0 }' "$TICKS_LOG"
}

on_the_second() {
    start_x_session "$WORK" 1024x768
    start_clock "$TICK_LOG"
    wait_ticks_past 20 7 || {
        bad "fewer than 8 ticks within 20 s; the program said: $(head -c 300 "$WORK/clock.err")"
        return 1
    }
    local seconds phases
    seconds=$(readings | awk 'NR > 1 { printf "%+d ", $1 - last } { last = $1 }')
    phases=$(readings | awk '{ printf "%d ", $2 }')
    if [[ $seconds =~ ^(\+1 )+$ ]]; then
        ok "each tick read the next second (steps: $seconds)"
    else
        bad "the ticks' seconds went by $seconds, not one at a time"
    fi
    local median
    median=$(tr ' ' '\n' <<<"$phases" | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    if ((median <= 100)); then
        ok "the ticks came just after each second: $median ms in the median (ms: $phases)"
    else
        bad "the ticks came $median ms after the second in the median (ms: $phases)"
    fi
}

# What the process has used so far: its time on a processor (ns), the times
# it ran, and its reads and writes.
usage_of() { # <pid>
    local ns=0 runs=0 task a b c
    for task in /proc/"$1"/task/*/schedstat; do
        read -r a b c <"$task"
        ns=$((ns + a)) runs=$((runs + c))
    done
    echo "$ns ns $runs runs $(awk '$1 == "syscr:" || $1 == "syscw:" { n += $2 } END { print n }' /proc/"$1"/io) calls"
}

asleep() {
    start_x_session "$WORK" 1024x768 openbox "$(manager_rc openbox)"
    start_clock_at 10:10:30 "$TICK_LOG" || return 1
    wait_window_and_tick
    "$OBSERVE" wait-picture "$WIN" next-face "$WORK/before.ppm" 30000 >/dev/null || {
        bad "no tick drew the face"
        return 1
    }
    "$OBSERVE" iconify "$WIN"
    "$OBSERVE" wait-wm-state "$WIN" Iconic 30000 >/dev/null || {
        bad "not minimised after WM_CHANGE_STATE"
        return 1
    }
    # What is measured is that nothing happens, which takes time: 3 s from
    # a second after the minimising, once the program has taken its events.
    local ticks before after
    sleep 1
    ticks=$(ticks_logged)
    before=$(usage_of "$CLOCK_PID")
    sleep 3
    after=$(usage_of "$CLOCK_PID")
    if [[ $before == "$after" && $(ticks_logged) == "$ticks" ]]; then
        ok "minimised for 3 s, the program did not run: $after"
    else
        bad "minimised for 3 s, the program ran: $before, then $after; $(($(ticks_logged) - ticks)) ticks"
    fi
    "$OBSERVE" activate "$WIN"
    "$OBSERVE" wait-wm-state "$WIN" Normal 30000 >/dev/null || {
        bad "not restored after _NET_ACTIVE_WINDOW"
        return 1
    }
    snapshot_when blank restored 30000 >/dev/null && expect_blank_with_label "$WORK/restored.ppm" ||
        bad "no repaint of the background and the label after the restore"
    "$OBSERVE" wait-picture "$WIN" next-face "$WORK/after.ppm" 30000 >/dev/null || {
        bad "no face after the restore"
        return 1
    }
    expect_face "$WORK/after.ppm" 10:10:30 x11
    if cmp -s "$WORK/before.ppm" "$WORK/after.ppm"; then
        ok "the face after the restore is the face of before, pixel for pixel"
    else
        save_png "$WORK/after.ppm" after-restore
        bad "the face after the restore differs from the face of before"
    fi
}

require Xvfb xvfb
CLIENT_W=138 CLIENT_H=136
case $TICK_CASE in
on-the-second) on_the_second ;;
asleep) asleep ;;
*) usage ;;
esac
