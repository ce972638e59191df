# Sourced by the reliability drivers that read the tick log of
# clock_tick_log (run_stall.sh, run_time_jump.sh, run_zone_change.sh), once
# they have set WORK: tests/lib/driver.sh, and the log's readings. The
# program, started by start_clock or start_clock_faked, writes a line
# "tick <monotonic ms> <hh:mm:ss.zzz>" for each tick to its standard
# output, TICKS_LOG.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/driver.sh"

TICKS_LOG=$WORK/clock.out

ticks_logged() { grep -c '^tick ' "$TICKS_LOG" 2>/dev/null || true; }
ticks_past() { (($(ticks_logged) > $1)); } # <count>

# Waits up to <seconds> for the log to hold more than <count> ticks.
wait_ticks_past() { wait_until "$1" ticks_past "$2"; } # <seconds> <count>

# Sets WIN to the clock's window once the program has ticked; ends the
# script with what the program said otherwise.
wait_window_and_tick() {
    find_clock || exit 1
    wait_ticks_past 5 1 || {
        bad "no ticks; the program said: $(head -c 300 "$WORK/clock.err")"
        exit 1
    }
}

# The <n>th tick of the log, from 1: "<monotonic ms> <hh:mm:ss.zzz>".
tick_line() { awk -v n="$1" '/^tick / && ++i == n { print $2, $3; exit }' "$TICKS_LOG"; } # <n>
