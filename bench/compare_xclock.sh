#!/usr/bin/env bash
# Runs the clock beside the clocks people would pick instead, all in one
# private Xvfb with openbox at the same time, so that every row shares the
# same load, and prints one table:
#
#   clock                      this program
#   xclock -analog -update 1   x11-apps, with its second hand
#   buici-clock                buici-clock
#   oclock                     x11-apps, no second hand: draws once a minute
#   bare-xlib-clock            the floor: draws one line a second (BareXlibClock.cpp)
#
# Columns: CPU per tick (the median over the seconds of the scheduler's
# nanoseconds, untraced), system calls per tick (under strace, in a second
# window of the same length), wake-ups per second (voluntary context
# switches, untraced: a preemption is not a wake-up), peak RSS (VmHWM),
# private memory (Private_Clean + Private_Dirty of /proc/PID/smaps_rollup)
# and the time from the start to the viewable window, with no other window
# on the display. A tick is a second.
#
#   bench/compare_xclock.sh [build-dir [seconds]]    (default build/ci, 15)
#
# Installs what it needs that is missing (scripts/install-deps.sh bench:
# xvfb, openbox, strace, x11-apps, buici-clock); needs the build's clock,
# bench/bare_xlib_clock and bench/time_to_map.
set -euo pipefail
"$(dirname "$0")/../scripts/install-deps.sh" bench

build=$(realpath "${1:-build/ci}")
seconds=${2:-15}
work=$(mktemp -d)
pids=()
# The tests' X session (tests/lib/x_session.sh): Xvfb, and openbox with its
# stock settings, ready once clock_observer, the build's, sees it take and
# let go of a window.
source "$(dirname "$(realpath "$0")")/../tests/lib/x_session.sh"
OBSERVE=$build/tests/e2e/clock_observer
cleanup() {
    for pid in "${pids[@]}"; do signal_child TERM "$pid" || true; done
    stop_x_session
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
start_x_session "$work" 1024x768 openbox

names=(clock xclock buici-clock oclock bare-xlib-clock)
declare -A pid map cpu wakes calls
# The label of each row, its window's title and its command.
declare -A label=([clock]="clock" [xclock]="xclock -analog -update 1" [buici-clock]="buici-clock"
    [oclock]="oclock (no second hand)" [bare-xlib-clock]="bare Xlib client (the floor)")
declare -A title=([clock]=Clock [xclock]=xclock [buici-clock]=buiciClock [oclock]=oclock
    [bare-xlib-clock]=bare-xlib-clock)
declare -A command=([clock]="$build/clock" [xclock]="xclock -analog -update 1"
    [buici-clock]=buici-clock [oclock]=oclock [bare-xlib-clock]="$build/bench/bare_xlib_clock")

# start <name>: starts it under time_to_map; sets pid[name] and map[name]
# once time_to_map's watcher has written the time, through a FIFO that the
# read waits on.
start() {
    rm -f "$work/$1.map"
    mkfifo "$work/$1.map"
    # shellcheck disable=SC2086 # the command's words
    "$build/bench/time_to_map" "${title[$1]}" ${command[$1]} >"$work/$1.map" &
    pid[$1]=$!
    pids+=("${pid[$1]}")
    read -r "map[$1]" <"$work/$1.map" || true
}

# Ends it; returns once openbox is done with its window.
stop() {
    signal_child TERM "${pid[$1]}" || true
    wait "${pid[$1]}" 2>/dev/null || true
    "$OBSERVE" wait-wm 30000
}

# A first window takes openbox a few hundred ms longer; it is not timed.
start bare-xlib-clock
stop bare-xlib-clock

# Each timed to its window alone first: openbox takes longer to map a window
# among others. Then all of them at once for the measurements.
for name in "${names[@]}"; do
    start "$name"
    first=${map[$name]}
    stop "$name"
    start "$name"
    map[$name]=$first
done
sleep 2

# One line per program and second: name, CPU ns, wake-ups.
sample() {
    local name
    for name in "${names[@]}"; do
        printf '%s %s %s\n' "$name" "$(awk '{print $1}' "/proc/${pid[$name]}/schedstat")" \
            "$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/${pid[$name]}/status")"
    done
}
for ((second = 0; second <= seconds; ++second)); do
    sample >>"$work/samples"
    sleep 1
done
# The median of the seconds' CPU, each second holding one tick: a second
# in which another process's burst evicted the caches does not skew it.
for name in "${names[@]}"; do
    cpu[$name]=$(awk -v name="$name" '$1 == name { if (seen) print $2 - last; last = $2; seen = 1 }' \
        "$work/samples" | sort -n | awk '{ d[++k] = $1 } END { printf "%.0f", (d[int((k + 1) / 2)] + d[int(k / 2) + 1]) / 2000 }')
    wakes[$name]=$(awk -v name="$name" -v n="$seconds" '
        $1 == name { if (!seen) first = $3; last = $3; seen = 1 }
        END { printf "%.1f", (last - first) / n }' "$work/samples")
done

tracers=()
for name in "${names[@]}"; do
    strace -f -qq -c -o "$work/$name.strace" -p "${pid[$name]}" &
    tracers+=($!)
done
sleep "$seconds"
for tracer in "${tracers[@]}"; do signal_child INT "$tracer" || true; done
wait "${tracers[@]}" 2>/dev/null || true
for name in "${names[@]}"; do
    calls[$name]=$(awk '$NF == "total" {print $4}' "$work/$name.strace")
done

per_second() { awk -v n="$1" -v s="$seconds" -v f="$2" 'BEGIN {printf f, n / s}'; }

echo "$(date +%F), $(nproc) cores, $seconds s per column, a tick a second"
echo
echo "| | CPU µs/tick | calls/tick | wake-ups/s | peak RSS kB | private kB | window mapped (ms) |"
echo "|---|---|---|---|---|---|---|"
for name in "${names[@]}"; do
    p=${pid[$name]}
    if [[ $name == oclock ]]; then
        cpu[$name]="–" per_tick="–"
    else
        per_tick=$(per_second "${calls[$name]:-0}" %.1f)
    fi
    peak=$(awk '/^VmHWM/ {print $2}' "/proc/$p/status")
    private=$(awk '/^Private_(Clean|Dirty)/ {s += $2} END {print s}' "/proc/$p/smaps_rollup")
    echo "| ${label[$name]} | ${cpu[$name]} | $per_tick | ${wakes[$name]} | $peak | $private | ${map[$name]} |"
done
