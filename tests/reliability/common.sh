# Sourced by the reliability drivers (run_stall.sh, run_time_jump.sh,
# run_zone_change.sh, run_valgrind.sh) and by tests/soak/run_soak.sh, once
# they have set WORK, their scratch directory: the X session of
# tests/lib/x_session.sh, the bookkeeping of tests/lib/checks.sh (ok, bad;
# faults counts the failures; the end stops the program of CLOCK_PID and
# the X session and prints "N passed, M failed"), the readings of the tick
# log of clock_tick_log, and the waits for the clock's window and its
# drawing (OBSERVE: clock_observer).

source "$(dirname "${BASH_SOURCE[0]}")/../lib/x_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

CLOCK_PID="" NEXT_TICK_PID=""

session_cleanup() {
    if [[ -n $CLOCK_PID ]]; then
        # A stopped program takes no signal but SIGKILL until it goes on.
        kill -CONT "$CLOCK_PID" 2>/dev/null || true
        kill "$CLOCK_PID" 2>/dev/null || true
        wait "$CLOCK_PID" 2>/dev/null || true
    fi
    [[ -z $NEXT_TICK_PID ]] || { kill "$NEXT_TICK_PID" 2>/dev/null || true; }
    stop_x_session
}

# The picture of the next tick's whole drawing, for a change that the tick
# is to show: watch_next_tick returns once the drawing is watched (the
# change may come then), picture_of_next_tick once the tick has drawn.
watch_next_tick() { # <picture>
    local line=""
    rm -f "$WORK/next-tick"
    mkfifo "$WORK/next-tick"
    "$OBSERVE" wait-picture "$WIN" next-face "$1" 30000 >"$WORK/next-tick" &
    NEXT_TICK_PID=$!
    read -r -t 30 line <"$WORK/next-tick" || true
    [[ $line == watching ]]
}
picture_of_next_tick() {
    local status=0
    wait "$NEXT_TICK_PID" || status=$?
    NEXT_TICK_PID=""
    return "$status"
}

# The tick log of clock_tick_log: lines "tick <monotonic ms> <hh:mm:ss.zzz>".
ticks_logged() { grep -c '^tick ' "$1" 2>/dev/null || true; }

# Waits up to <seconds> for the log to hold more than <count> ticks.
wait_ticks_past() { # <seconds> <log> <count>
    local deadline=$((SECONDS + $1))
    until (($(ticks_logged "$2") > $3)); do
        ((SECONDS < deadline)) || return 1
        sleep 0.01
    done
}

# Sets WIN to the clock's window once the program has ticked; ends the
# script with what the program said otherwise.
wait_window_and_tick() { # <log> <standard error of the program>
    WIN=$("$OBSERVE" find-window Clock 5000) || {
        bad "no clock window; the program said: $(head -c 300 "$2")"
        exit 1
    }
    # A preload that does not take leaves the program at the real time.
    [[ -z ${PRELOAD:-} ]] || faketime_mapped "$CLOCK_PID" "$TICK_LOG" || {
        bad "$(faketime_library "$TICK_LOG") is not mapped into the program, which runs at the real time"
        exit 1
    }
    wait_ticks_past 5 "$1" 1 || {
        bad "no ticks; the program said: $(head -c 300 "$2")"
        exit 1
    }
}

# The <n>th tick of the log, from 1: "<monotonic ms> <hh:mm:ss.zzz>".
tick_line() { awk -v n="$2" '/^tick / && ++i == n { print $2, $3; exit }' "$1"; }
