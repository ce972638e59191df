#!/usr/bin/env bash
# Counts the system calls of the clock's tick on the X11 backend: runs the
# tick probe under strace in a private Xvfb (tests/lib/x_session.sh) and
# prints, for each of the last ten ticks, the calls from one timer wake-up to
# the next.
#
#   tests/x11/tick_syscalls.sh build/tests/x11/x11_tick_probe
# Needs the packages strace and xvfb.
set -euo pipefail
probe=${1:?usage: tick_syscalls.sh path/to/x11_tick_probe}
source "$(dirname "$(realpath "$0")")/../lib/x_session.sh"
WORK=$(mktemp -d)
trap 'stop_x_session; rm -rf "$WORK"' EXIT
start_x_session "$WORK" 1024x768
strace -f -tt -o "$WORK/trace" "$probe" 13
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
    }' "$WORK/trace"
