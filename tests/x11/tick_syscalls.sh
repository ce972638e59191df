#!/bin/sh
# Counts the system calls of the clock's tick on the X11 backend: runs the
# tick probe under strace in a private Xvfb and prints, for each of the last
# ten ticks, the calls from one timer wake-up to the next.
#
#   tests/x11/tick_syscalls.sh build/tests/x11/x11_tick_probe
# Needs the packages strace and xvfb.
set -eu
probe=${1:?usage: tick_syscalls.sh path/to/x11_tick_probe}
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
server=$!
while [ ! -s "$work/display" ]; do sleep 0.1; done
DISPLAY=:$(cat "$work/display") strace -f -tt -o "$work/trace" "$probe" 13
# A tick starts where a poll returns by its timeout.
awk '
    / (ppoll|poll)\(/ && /= 0 \(Timeout\)/ { ++tick; next }
    tick >= 3 && /^[0-9]+ +[0-9:.]+ [a-z_0-9]+\(/ {
        name = $3; sub(/\(.*/, "", name); calls[tick] = calls[tick] " " name; ++count[tick]
    }
    END {
        for (t = 3; t < tick; ++t) {
            printf "tick %2d: %d calls (poll wake-up included):%s\n", t, count[t] + 1, calls[t]
            total += count[t] + 1; ++ticks
        }
        if (ticks) printf "mean: %.1f system calls and 1 wake-up per tick over %d ticks\n", total / ticks, ticks
    }' "$work/trace"
