#!/usr/bin/env bash
# The built clock under valgrind's memcheck in a private Xvfb with openbox:
# it starts, draws a few ticks and is closed through WM_DELETE_WINDOW. No
# memory error and nothing definitely lost may be found, and the program
# must end with exit code 0. Prints valgrind's summary.
#
# Usage: run_valgrind.sh <clock> <clock_observer> <suppressions>
set -euo pipefail

if (($# != 3)); then
    echo "usage: $0 <clock> <clock_observer> <suppressions>" >&2
    exit 2
fi
CLOCK=$(realpath "$1")
OBSERVE=$(realpath "$2")
SUPPRESSIONS=$(realpath "$3")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-valgrind.XXXXXX")
source "$(dirname "$(realpath "$0")")/common.sh"

# Valgrind's own exit code for a finding, apart from any of the program's.
readonly FOUND=99

require Xvfb xvfb
require openbox openbox
require xprop x11-utils
require valgrind valgrind
start_x_session "$WORK" 1024x768 openbox
valgrind --error-exitcode=$FOUND --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --track-origins=yes --num-callers=40 \
    --suppressions="$SUPPRESSIONS" --log-file="$WORK/valgrind.log" \
    "$CLOCK" >"$WORK/clock.out" 2>"$WORK/clock.err" &
CLOCK_PID=$!

if ! WIN=$("$OBSERVE" find-window Clock 90000); then
    bad "no clock window within 90 s under valgrind"
elif ! "$OBSERVE" wait-picture "$WIN" face "$WORK/face.ppm" 30000; then
    bad "no face within 30 s of the window"
else
    # Three more ticks' drawing, then the close that a user makes.
    for tick in 1 2 3; do
        "$OBSERVE" wait-picture "$WIN" next-face "$WORK/face.ppm" 30000 >/dev/null ||
            bad "no tick drew the face within 30 s of the last"
    done
    "$OBSERVE" close "$WIN"
fi
rc=0
if ((faults == 0)); then
    if wait_for_exit "$CLOCK_PID" 30000; then
        rc=$EXIT_STATUS CLOCK_PID=""
    else
        bad "still running 30 s after WM_DELETE_WINDOW"
    fi
fi

grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|still reachable|suppressed:' \
    "$WORK/valgrind.log" | sed 's/^==[0-9]*== *//'
if ((faults == 0)); then
    case $rc in
    0) ok "exit code 0, no memory error, nothing definitely lost" ;;
    "$FOUND")
        bad "valgrind found errors:"
        cat "$WORK/valgrind.log"
        ;;
    *) bad "exit code $rc; the program said: $(head -c 300 "$WORK/clock.err")" ;;
    esac
fi
((faults == 0))
