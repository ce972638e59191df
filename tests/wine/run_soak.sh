#!/usr/bin/env bash
# Runs wine_soak.exe under Wine in a private Xvfb with openbox, in a Wine
# prefix of its own, whose server it ends at the end. Each verdict line of
# the soak (PASS, FAIL) is a check; then "N passed, M failed".
#
# Usage: run_soak.sh <wine_soak.exe> <ticks> <clock_observer>
#
# The soak asks for a 1 ms timer, which its build of the backend keeps, so a
# tick comes as soon as Wine has drawn the last one and a millisecond has
# passed.
set -euo pipefail

HERE=$(dirname "$(realpath "$0")")
source "$HERE/../lib/script.sh"
# start_window_manager asks the observer whether the manager is ready.
take_arguments SOAK TICKS= OBSERVE -- "$@"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-wine-soak.XXXXXX")
# The screen of start_x; the soak looks at no picture.
SCREEN_W=1024 SCREEN_H=768
CLOCK_WINE_PREFIX_NAME=soak
source "$HERE/wine-env.sh"
source "$HERE/../lib/driver.sh"

# The prefix is this run's own (wine-env.sh).
driver_cleanup() { remove_wine_prefix; }

# The soak's table, then its verdict lines as checks.
report_soak() {
    local line
    # The Windows C library ends its lines with CR LF.
    tr -d '\r' <"$WORK/clock.out" >"$WORK/soak.out"
    grep -v -E '^(PASS|FAIL)( |$)' "$WORK/soak.out" || true
    while IFS= read -r line; do
        case $line in
        "PASS  "*) ok "${line#PASS  }" ;;
        "FAIL  "*) bad "${line#FAIL  }" ;;
        esac
    done <"$WORK/soak.out"
    [[ ! -s $WORK/clock.err ]] || echo "standard error: $(head -c 600 "$WORK/clock.err")"
}

case_soak() {
    local started=$SECONDS
    start_clock "$WINE" "$SOAK" "$TICKS"
    # ctest's timeout for the run, less a margin to report in.
    wait_exit "$((TICKS * 10 + 100000))" || {
        bad "wine_soak still running after $((TICKS / 100 + 100)) s"
        return 1
    }
    echo "$((SECONDS - started)) s of real time"
    report_soak
    expect_eq "wine_soak's exit status" "$CLOCK_RC" 0
}

require Xvfb xvfb
require openbox openbox
require xprop x11-utils
prepare_wine_prefix
start_x ", WINEPREFIX=$WINEPREFIX; $TICKS ticks"
run_case "wine_soak: $TICKS ticks, GDI, USER and memory flat" case_soak
