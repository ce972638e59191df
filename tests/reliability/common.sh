# Sourced by the reliability drivers (run_stall.sh, run_time_jump.sh,
# run_zone_change.sh, run_valgrind.sh) and by tests/soak/run_soak.sh, once
# they have set WORK, their scratch directory: the X session of
# tests/lib/x_session.sh, an EXIT trap (finish) that ends the program of
# CLOCK_PID, stops the X session and removes WORK, the checks' lines (ok,
# bad; faults counts the failures), the readings of the tick log of
# clock_tick_log, and the wait for the clock's window (OBSERVE:
# clock_observer).

source "$(dirname "${BASH_SOURCE[0]}")/../lib/x_session.sh"

CLOCK_PID="" faults=0

finish() {
    local status=$?
    trap - EXIT
    if [[ -n $CLOCK_PID ]]; then
        # A stopped program takes no signal but SIGKILL until it goes on.
        kill -CONT "$CLOCK_PID" 2>/dev/null || true
        kill "$CLOCK_PID" 2>/dev/null || true
        wait "$CLOCK_PID" 2>/dev/null || true
    fi
    stop_x_session
    rm -rf "$WORK"
    exit "$status"
}
trap finish EXIT
trap 'exit 130' INT TERM

ok() { echo "ok    $*"; }
bad() {
    echo "FAIL  $*"
    faults=$((faults + 1))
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
