#!/usr/bin/env bash
# The clock's window under the window managers of the big desktops and of
# light ones: tests/e2e/run_wm.sh for each, all at once, each in an Xvfb of
# its own; then each manager's run, a table of manager by check and the
# failures. Ends non-zero when any check failed or a manager did not start.
# With --table, only the table, from the results of runs made before (ctest
# runs each manager as a test of its own, wm_<manager>, and the table after
# them).
#
# Usage: run_wm_matrix.sh <clock> <clock_observer> <output dir> [manager...]
#        run_wm_matrix.sh --table <output dir> [manager...]
#   manager   mutter kwin_x11 xfwm4 fluxbox openbox when none is named
set -uo pipefail

HERE=$(dirname "$(realpath "$0")")
source "$HERE/../lib/x_session.sh"
source "$HERE/../lib/checks.sh"
if [[ ${1:-} == --table ]]; then
    (($# >= 2)) || exit 2
    OUT=$2 RUN=no
    shift 2
else
    (($# >= 3)) || {
        sed -n '10,12p' "$0" >&2
        exit 2
    }
    CLOCK=$1 OBSERVE=$2 OUT=$3 RUN=yes
    shift 3
fi
managers=("$@")
((${#managers[@]} > 0)) || managers=("${WINDOW_MANAGERS[@]}")
mkdir -p "$OUT"

declare -A pid status
started=$SECONDS
if [[ $RUN == yes ]]; then
    for manager in "${managers[@]}"; do
        rm -f "$OUT/$manager.results"
        bash "$HERE/run_wm.sh" "$manager" "$CLOCK" "$OBSERVE" "$OUT/$manager.results" \
            "$OUT/screenshots" >"$OUT/$manager.log" 2>&1 &
        pid[$manager]=$!
    done
    for manager in "${managers[@]}"; do
        status[$manager]=0
        wait "${pid[$manager]}" || status[$manager]=$?
        echo "=== $manager"
        cat "$OUT/$manager.log"
    done
fi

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

echo
echo "=== the window under each manager"
[[ $RUN == no ]] || echo "    ($((SECONDS - started)) s)"
printf '%-30s' check
printf ' %-9s' "${managers[@]}"
echo
for check in "${checks[@]}"; do
    printf '%-30s' "$check"
    for manager in "${managers[@]}"; do
        cell=$(verdict "$manager" "$check")
        printf ' %-9s' "$cell"
        if [[ $cell == ok || $cell == lacks ]]; then count_check ok; else count_check bad; fi
    done
    echo
done

echo
for manager in "${managers[@]}"; do
    if [[ ! -s $OUT/$manager.results ]] || grep -q "^start"$'\t' "$OUT/$manager.results"; then
        echo "$manager: did not start; see its run"
        # Its checks count as failed, also when it ran none.
        ((${#checks[@]} > 0)) || count_check bad
        continue
    fi
    awk -F'\t' -v m="$manager" '$2 == "LACKS" { print m " / " $1 ": lacks: " $3 }' "$OUT/$manager.results"
    awk -F'\t' -v m="$manager" '$2 == "FAIL" { print m " / " $1 ": " $3 }' "$OUT/$manager.results"
    if [[ $RUN == yes ]] && ((status[$manager] != 0)) && ! grep -q $'\tFAIL\t' "$OUT/$manager.results"; then
        echo "$manager: its run ended with exit status ${status[$manager]}"
        count_check bad
    fi
done
