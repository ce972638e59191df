#!/usr/bin/env bash
# Runs wine_soak.exe under Wine in a private Xvfb with openbox, in a Wine
# prefix of its own, whose server it ends at the end.
#
# Usage: run_soak.sh <wine_soak.exe> <ticks> <clock_observer>
#
# The soak asks for a 1 ms timer, which its build of the backend keeps, so a
# tick comes as soon as Wine has drawn the last one and a millisecond has
# passed.
set -euo pipefail

if (($# != 3)); then
    echo "usage: $0 <wine_soak.exe> <ticks> <clock_observer>" >&2
    exit 2
fi
HERE=$(dirname "$(realpath "$0")")
SOAK=$(realpath "$1")
TICKS=$2
# start_window_manager asks the observer whether the manager is ready.
OBSERVE=$(realpath "$3")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-wine-soak.XXXXXX")
SOAK_PID=""
CLOCK_WINE_PREFIX_NAME=soak
source "$HERE/wine-env.sh"
source "$HERE/../lib/x_session.sh"

finish() {
    local status=$?
    trap - EXIT
    if [[ -n $SOAK_PID ]]; then
        kill "$SOAK_PID" 2>/dev/null || true
        wait "$SOAK_PID" 2>/dev/null || true
    fi
    if [[ -n $WINESERVER ]]; then "$WINESERVER" -k 2>/dev/null || true; fi
    stop_x_session
    rm -rf "$WORK" "$WINEPREFIX" "$WINEPREFIX.lock"
    exit "$status"
}
trap finish EXIT
trap 'exit 130' INT TERM

require Xvfb xvfb
require openbox openbox
require xprop x11-utils
prepare_wine_prefix
start_x_session "$WORK" 1024x768 openbox
echo "Xvfb on $DISPLAY with openbox, WINEPREFIX=$WINEPREFIX; $TICKS ticks"
started=$SECONDS
# In the background, so that a signal to this script is handled at once.
"$WINE" "$SOAK" "$TICKS" &
SOAK_PID=$!
status=0
wait "$SOAK_PID" || status=$?
SOAK_PID=""
echo "$((SECONDS - started)) s of real time"
exit "$status"
