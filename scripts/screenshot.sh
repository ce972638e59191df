#!/usr/bin/env bash
# Takes the README's picture of the clock: the built program in a private
# Xvfb, its local time fixed at 10:10:30 by libfaketime, the window captured
# once a tick has drawn the face after the first paint (the label with it).
#
# Usage: scripts/screenshot.sh [path/to/clock] [out.png]
# Needs: xvfb, libfaketime, imagemagick, and the clock_observer built beside
# the clock (its build's tests/e2e/clock_observer).
set -euo pipefail
cd "$(dirname "$0")/.."
clock=$(realpath "${1:-build/ci/clock}")
out=${2:-docs/screenshot.png}
OBSERVE=$(dirname "$clock")/tests/e2e/clock_observer
[[ -x $OBSERVE ]] || { echo "screenshot.sh: no $OBSERVE; build the clock's tests" >&2; exit 1; }
work=$(mktemp -d)
program=""
source tests/lib/x_session.sh
source tests/lib/program.sh
cleanup() {
    [[ -z $program ]] || signal_child TERM "$program" || true
    stop_x_session
    rm -rf "$work"
}
trap cleanup EXIT

# libfaketime of the program's own architecture (also an arm64 build's,
# which then runs under qemu).
faketime=$(faketime_preload "$clock") || { echo "screenshot.sh: libfaketime is missing for $clock" >&2; exit 1; }
program_command "$clock" "$faketime"
start_x_session "$work" 1024x768

# The clock's time stands still at 10:10:30; its timer runs on.
env FAKETIME="2026-01-01 10:10:30" DONT_FAKE_MONOTONIC=1 TZ=UTC "${PROGRAM_COMMAND[@]}" &
program=$!
window=$("$OBSERVE" find-window Clock 30000) || { echo "screenshot.sh: no window titled Clock appeared" >&2; exit 1; }
"$OBSERVE" wait-picture "$window" painted-face "$work/face.ppm" 30000 ||
    { echo "screenshot.sh: no face drawn within 30 s" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
convert "$work/face.ppm" "$out"
echo "$out: $(identify -format '%wx%h' "$out")"
