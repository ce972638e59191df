#!/usr/bin/env bash
# A stall of the running clock: SIGSTOP for 3 s, then SIGCONT. The ticks
# missed meanwhile must come as one tick, not a burst, and the tick after it
# on the old phase, within 100 ms.
#
# Usage: run_stall.sh <clock_tick_log>
set -euo pipefail

HERE=$(dirname "$(realpath "$0")")
source "$HERE/../lib/script.sh"
take_arguments TICK_LOG -- "$@"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-stall.XXXXXX")
source "$HERE/tick_log.sh"

require Xvfb xvfb
start_x_session "$WORK" 1024x768
start_clock "$TICK_LOG"

wait_ticks_past 10 2 || {
    bad "fewer than 3 ticks within 10 s; the program said: $(head -c 300 "$WORK/clock.err")"
    exit 1
}
# Stopped and continued half a second after a tick, so that the tick that
# makes up for the stall falls between two ticks of the old phase.
before=$(ticks_logged)
wait_ticks_past 3 "$before"
sleep 0.5
stalled_after=$(ticks_logged)
signal_child STOP "$CLOCK_PID"
sleep 3
signal_child CONT "$CLOCK_PID"
wait_ticks_past 6 $((stalled_after + 2)) || {
    bad "the ticks did not go on after SIGCONT"
    exit 1
}
signal_child TERM "$CLOCK_PID" || true
wait "$CLOCK_PID" 2>/dev/null || true
CLOCK_PID=""

# r: the last tick before the stall; c: the one that makes up for it, due
# at SIGCONT, half an interval off the phase; n: the next, on the phase.
# awk prints the checks' lines; the tally counts them as one.
if awk -v last_before="$stalled_after" '
    function phase(t) { t = (t - r) % 1000; return t > 500 ? t - 1000 : t }
    /^tick / { t[++i] = $2 }
    END {
        r = t[last_before]; c = t[last_before + 1]; n = t[last_before + 2]; a = t[last_before + 3]
        printf "ticks after the last one before the stall: +%d, +%d, +%d ms\n", c - r, n - r, a - r
        faults = 0
        if (c - r < 2500) { print "FAIL  no stall seen: the ticks went on while stopped"; ++faults }
        if (n - c < 200) { printf "FAIL  a burst: %d ms between the ticks after the stall\n", n - c; ++faults }
        if (phase(c) > -200 && phase(c) < 200) {
            printf "FAIL  the tick for the stall waited for the next phase (%+d ms) instead of SIGCONT\n", phase(c); ++faults
        }
        if (phase(n) < -100 || phase(n) > 100) { printf "FAIL  the phase moved by %+d ms\n", phase(n); ++faults }
        if (a - n < 900 || a - n > 1100) { printf "FAIL  %d ms between the ticks after that\n", a - n; ++faults }
        if (!faults) printf "ok    one tick at SIGCONT, the next %+d ms off the old phase\n", phase(n)
        exit faults > 0
    }' "$TICKS_LOG"; then
    count_check ok
else
    count_check bad
fi
