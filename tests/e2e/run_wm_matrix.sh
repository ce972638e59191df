#!/usr/bin/env bash
# The clock's window under the window managers of the big desktops and of
# light ones: tests/e2e/run_wm.sh for each, all at once, each in an Xvfb of
# its own. Prints each manager's run, then a table of manager by check and
# the failures; ends non-zero when any check failed or a manager did not
# start.
#
# Usage: run_wm_matrix.sh <clock> <clock_observer> <output dir> [manager...]
#   manager   mutter kwin_x11 xfwm4 fluxbox openbox when none is named
set -uo pipefail

if (($# < 3)); then
    sed -n '8,9p' "$0" >&2
    exit 2
fi
HERE=$(dirname "$(realpath "$0")")
CLOCK=$1 OBSERVE=$2 OUT=$3
shift 3
source "$HERE/../lib/x_session.sh"
managers=("$@")
((${#managers[@]} > 0)) || managers=("${WINDOW_MANAGERS[@]}")
mkdir -p "$OUT"

declare -A pid status
started=$SECONDS
# A manager takes a core or so while it starts: on a small machine they
# take turns, a few at a time, so that their waits hold.
at_once=$(($(nproc) / 2))
((at_once > 0)) || at_once=1
running=()
for manager in "${managers[@]}"; do
    rm -f "$OUT/$manager.results"
    if ((${#running[@]} >= at_once)); then
        status[${running[0]}]=0
        wait "${pid[${running[0]}]}" || status[${running[0]}]=$?
        running=("${running[@]:1}")
    fi
    bash "$HERE/run_wm.sh" "$manager" "$CLOCK" "$OBSERVE" "$OUT/$manager.results" \
        "$OUT/screenshots" >"$OUT/$manager.log" 2>&1 &
    pid[$manager]=$!
    running+=("$manager")
done
for manager in "${running[@]}"; do
    status[$manager]=0
    wait "${pid[$manager]}" || status[$manager]=$?
done

for manager in "${managers[@]}"; do
    echo "=== $manager"
    cat "$OUT/$manager.log"
done

# The checks in the order of the first manager that ran them all.
checks=()
for manager in "${managers[@]}"; do
    mapfile -t names < <(cut -f1 "$OUT/$manager.results" 2>/dev/null | grep -vx start)
    ((${#names[@]} > ${#checks[@]})) && checks=("${names[@]}")
done

verdict() { # <manager> <check>: ok, FAIL, or - when it did not run
    local line
    line=$(awk -F'\t' -v c="$2" '$1 == c { print $2 }' "$OUT/$1.results" 2>/dev/null)
    case $line in
    PASS) echo ok ;;
    LACKS) echo lacks ;;
    FAIL) echo FAIL ;;
    *) echo - ;;
    esac
}

passed=0 failed=0
echo
echo "=== the window under each manager ($((SECONDS - started)) s)"
printf '%-30s' check
printf ' %-9s' "${managers[@]}"
echo
for check in "${checks[@]}"; do
    printf '%-30s' "$check"
    for manager in "${managers[@]}"; do
        cell=$(verdict "$manager" "$check")
        printf ' %-9s' "$cell"
        if [[ $cell == ok || $cell == lacks ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    done
    echo
done

echo
for manager in "${managers[@]}"; do
    if [[ ! -s $OUT/$manager.results ]] || grep -q "^start"$'\t' "$OUT/$manager.results"; then
        echo "$manager: did not start (exit status ${status[$manager]}); see its run above"
        # Its checks count as failed, also when it ran none.
        ((${#checks[@]} > 0)) || failed=$((failed + 1))
        continue
    fi
    awk -F'\t' -v m="$manager" '$2 == "LACKS" { print m " / " $1 ": lacks: " $3 }' "$OUT/$manager.results"
    ((status[$manager] == 0)) && continue
    if grep -q $'\tFAIL\t' "$OUT/$manager.results"; then
        awk -F'\t' -v m="$manager" '$2 == "FAIL" { print m " / " $1 ": " $3 }' "$OUT/$manager.results"
    else
        echo "$manager: its run ended with exit status ${status[$manager]}"
        failed=$((failed + 1))
    fi
done
echo "$passed passed, $failed failed"
((failed == 0))
