#!/usr/bin/env bash
# Runs clock_soak in a private Xvfb with openbox.
#
# Usage: run_soak.sh <clock_soak> <ticks> <clock_observer>
#
# The soak asks for a 1 ms timer, which its build of the backend keeps (the
# program's raises it to 10 ms, as Windows does), so the run takes about
# N / 1000 seconds and more while a tick's drawing takes longer than that:
# 100,000 ticks take about two minutes.
set -euo pipefail

HERE=$(dirname "$(realpath "$0")")
source "$HERE/../lib/script.sh"
take_arguments SOAK TICKS= OBSERVE -- "$@"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-soak.XXXXXX")
source "$HERE/../lib/driver.sh"

require Xvfb xvfb
require openbox openbox
start_x_session "$WORK" 1024x768 openbox
echo "Xvfb on $DISPLAY with openbox; $TICKS ticks"
started=$SECONDS
# In the background, so that a signal to this script is handled at once.
"$SOAK" "$TICKS" &
CLOCK_PID=$!
status=0
wait "$CLOCK_PID" || status=$?
CLOCK_PID=""
echo "$((SECONDS - started)) s of real time"
if ((status == 0)); then ok "clock_soak: $TICKS ticks within its bounds"; else bad "clock_soak ended with status $status"; fi
