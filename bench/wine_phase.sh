#!/usr/bin/env bash
# The delay from the wall-clock second to each face of the Windows build
# under Wine, in a private Xvfb with openbox: bench/tick_phase times the
# drawings of Clock.exe's window as the Damage extension reports them, and
# the script prints p50, p99 and the largest over them, the first two left
# out (the first paint, and the first tick, one interval after the start).
#
# Usage: bench/wine_phase.sh [build-dir [mingw-build-dir [drawings]]]
#   (default build/ci, build/mingw, 300 drawings)
# Needs: xvfb, openbox, wine (the test command installs them); the build's
# bench/tick_phase and tests/e2e/clock_observer, and Clock.exe.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "${1:-build/ci}")
mingw=$(realpath "${2:-build/mingw}")
drawings=${3:-300}
OBSERVE=$build/tests/e2e/clock_observer
source "$here/../tests/lib/x_session.sh"
work=$(mktemp -d)
clock_pid=""
finish() {
    [[ -z $clock_pid ]] || signal_child TERM "$clock_pid" || true
    stop_x_session
    rm -rf "$work"
}
trap finish EXIT

start_x_session "$work" 1024x768 openbox "$here/../tests/e2e/openbox-rc.xml"
"$here/../tests/wine/wine.sh" "$mingw/Clock.exe" >"$work/wine.out" 2>&1 &
clock_pid=$!
read -r _ window < <("$OBSERVE" find-wine-windows Clock both 60000)
"$build/bench/tick_phase" "$window" "$((drawings + 2))" "$(((drawings + 60) * 1000))" >"$work/phase"
tail -n +3 "$work/phase" | sort -n | awk '
    { v[NR] = $1 }
    END { printf "Clock.exe under Wine, %d drawings: delay p50 %.1f ms, p99 %.1f ms, at most %.1f ms\n",
                 NR, v[int((NR + 1) * 0.5)] / 1000, v[int(NR * 0.99)] / 1000, v[NR] / 1000 }'
