#!/usr/bin/env bash
# Takes the README's picture of the clock: the built program in a private
# Xvfb, its local time fixed at 10:10:30 by libfaketime, the window captured
# after the first tick.
#
# Usage: scripts/screenshot.sh [path/to/clock] [out.png]
# Needs: xvfb, libfaketime, xdotool, imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
clock=$(realpath "${1:-build/ci/clock}")
out=${2:-docs/screenshot.png}
work=$(mktemp -d)
server="" program=""
cleanup() {
    for pid in $program $server; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# libfaketime of the program's own architecture (also an arm64 build's,
# which then runs under qemu).
source tests/lib/x_session.sh
faketime=$(faketime_preload "$clock") || { echo "screenshot.sh: libfaketime is missing for $clock" >&2; exit 1; }
program_command "$clock" "$faketime"

# The server picks a free display number and writes it once it listens.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"

# The clock's time stands still at 10:10:30; its timer runs on.
env FAKETIME="2026-01-01 10:10:30" DONT_FAKE_MONOTONIC=1 TZ=UTC "${PROGRAM_COMMAND[@]}" &
program=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Clock$' 2>/dev/null | head -n 1) && [[ -n $window ]] && break
    sleep 0.05
done
[[ -n $window ]] || { echo "screenshot.sh: no window titled Clock appeared" >&2; exit 1; }
# The face comes with the first tick, a second after the window maps.
sleep 1.5
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "$out: $(identify -format '%wx%h' "$out")"
