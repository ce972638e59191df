#!/usr/bin/env bash
# Runs the clock and xclock (-analog -update 1) side by side in one private
# Xvfb with openbox for the same seconds, and prints one table: the time from
# start to the mapped window, system calls and wake-ups per tick, CPU per
# tick and peak RSS. Usage: bench/compare_xclock.sh path/to/clock [seconds]
set -euo pipefail

clock=$(realpath "${1:?usage: $0 path/to/clock [seconds]}")
seconds=${2:-20}
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

display=:$((200 + RANDOM % 700))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

now_ms() { date +%s%3N; }

# Waits until a viewable top-level client named $1 exists; prints the ms.
mapped_after() {
    local start=$1 name=$2
    for _ in $(seq 2500); do
        if xwininfo -name "$name" 2>/dev/null | grep -q 'IsViewable'; then
            echo $(($(now_ms) - start))
            return
        fi
        sleep 0.002
    done
    echo "n/a"
}

# Nanoseconds on the CPU, from the scheduler: finer than the 10 ms of utime.
cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }
wakeups() { awk '/^voluntary_ctxt_switches|^nonvoluntary_ctxt_switches/ {s += $2} END {print s}' "/proc/$1/status"; }
peak_rss() { awk '/^VmHWM/ {print $2}' "/proc/$1/status"; }

# measure NAME WINDOW-TITLE COMMAND...
measure() {
    local name=$1 title=$2
    shift 2
    local start pid
    start=$(now_ms)
    "$@" >/dev/null 2>&1 &
    pid=$!
    pids+=("$pid")
    local map_ms
    map_ms=$(mapped_after "$start" "$title")
    sleep 2
    # CPU and wake-ups untraced first; then the system calls under strace.
    local cpu0 wake0 cpu1 wake1 calls
    cpu0=$(cpu_ns "$pid")
    wake0=$(wakeups "$pid")
    sleep "$seconds"
    cpu1=$(cpu_ns "$pid")
    wake1=$(wakeups "$pid")
    timeout -s INT "$((seconds + 5))" strace -f -qq -c -o "$work/$name.strace" -p "$pid" &
    local tracer=$!
    sleep "$seconds"
    kill -INT "$tracer" 2>/dev/null || true
    wait "$tracer" 2>/dev/null || true
    calls=$(awk '$NF == "total" {print $4}' "$work/$name.strace")
    printf '%-8s %10s %12s %14s %16s %12s\n' "$name" "$map_ms" \
        "$(awk -v c="${calls:-0}" -v s="$seconds" 'BEGIN {printf "%.2f", c / s}')" \
        "$(awk -v w="$((wake1 - wake0))" -v s="$seconds" 'BEGIN {printf "%.2f", w / s}')" \
        "$(awk -v c="$((cpu1 - cpu0))" -v s="$seconds" 'BEGIN {printf "%.3f", c / 1e6 / s}')" \
        "$(peak_rss "$pid")"
    cp "$work/$name.strace" "${TMPDIR:-/tmp}/$name.strace.txt" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
}

echo "Over $seconds s each, one tick a second; CPU and wake-ups untraced, system calls under strace"
printf '%-8s %10s %12s %14s %16s %12s\n' program "map (ms)" "calls/tick" "wake-ups/tick" "CPU ms/tick" "peak RSS kB"
measure clock Clock "$clock"
measure xclock xclock xclock -analog -update 1
