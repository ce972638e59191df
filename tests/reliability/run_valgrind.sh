#!/usr/bin/env bash
# The built clock under valgrind's memcheck in a private Xvfb with openbox:
# it starts, draws a few ticks and is closed through WM_DELETE_WINDOW. No
# memory error and nothing definitely lost may be found, and the program
# must end with exit code 0. Prints valgrind's summary.
#
# Usage: run_valgrind.sh <clock> <clock_observer> <suppressions>
set -euo pipefail

HERE=$(dirname "$(realpath "$0")")
source "$HERE/../lib/script.sh"
take_arguments CLOCK OBSERVE SUPPRESSIONS -- "$@"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-valgrind.XXXXXX")
source "$HERE/../lib/driver.sh"

# Valgrind's own exit code for a finding, apart from any of the program's.
readonly FOUND=99

require Xvfb xvfb
require openbox openbox
require xprop x11-utils
require valgrind valgrind
start_x_session "$WORK" 1024x768 openbox
start_clock valgrind --error-exitcode=$FOUND --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --track-origins=yes --num-callers=40 \
    --suppressions="$SUPPRESSIONS" --log-file="$WORK/valgrind.log" "$CLOCK"

# Under valgrind the window takes its time.
if find_clock 90000; then
    if snapshot_when face face 30000; then
        # Three more ticks' drawing, then the close that a user makes.
        for tick in 1 2 3; do
            snapshot_when next-face face 30000 >/dev/null ||
                bad "no tick drew the face within 30 s of the last"
        done
        "$OBSERVE" close "$WIN"
    else
        bad "no face within 30 s of the window"
    fi
fi
rc=0
if ((faults == 0)); then
    if wait_exit 30000; then
        rc=$CLOCK_RC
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
