#!/usr/bin/env bash
# The clock's window on every desktop of the matrix: tests/e2e/run_wm.sh for
# each, each in a server of its own, and one table of desktop by check,
# the table of README.md's "On desktops". ctest runs the steps as tests of
# their own: wm_results (--new-run) first, then wm_<desktop> (--one) side by
# side, then wm_matrix (--table).
#
# Usage: run_wm_matrix.sh <clock> <clock_observer> <dir> [desktop...]
#                           all steps, the desktops side by side
#        run_wm_matrix.sh --new-run <dir>
#                           forgets every result and starts a run: a new
#                           token in <dir>/run.token
#        run_wm_matrix.sh --one <clock> <clock_observer> <dir> <desktop>
#                           one desktop; <dir>/<desktop>.results gets its
#                           cases, then a line "run <token> <exit status>"
#        run_wm_matrix.sh --table <dir> [desktop...]
#                           the table from the results of this run; fails
#                           when a desktop's result is missing, of another
#                           run (stale), or failed
#   desktop   every one of x_session.sh's WINDOW_MANAGERS and desktops.sh's
#             DESKTOPS when none is named
set -uo pipefail

HERE=$(dirname "$(realpath "$0")")
source "$HERE/../lib/x_session.sh"

new_run() { # <dir>
    mkdir -p "$1"
    rm -f "$1"/*.results "$1"/*.results.part
    echo "$(date +%s%N)-$$" >"$1/run.token.new"
    mv "$1/run.token.new" "$1/run.token"
}

# The cases come as run_wm.sh writes them; the run line only once it ended,
# so that a results file without one is of a run that did not end.
run_one() { # <clock> <clock_observer> <dir> <desktop>
    local dir=$3 desktop=$4 token status=0
    token=$(cat "$dir/run.token" 2>/dev/null) || {
        echo "${0##*/}: no $dir/run.token: start a run first (--new-run)" >&2
        return 1
    }
    rm -f "$dir/$desktop.results"
    bash "$HERE/run_wm.sh" "$desktop" "$1" "$2" "$dir/$desktop.results.part" "$dir/screenshots" ||
        status=$?
    printf 'run\t%s\t%s\n' "$token" "$status" >>"$dir/$desktop.results.part"
    mv "$dir/$desktop.results.part" "$dir/$desktop.results"
    return "$status"
}

# --- The table ---

# The run line of a desktop's results: "<token> <status>", or nothing.
run_line() { awk -F'\t' '$1 == "run" { print $2, $3 }' "$DIR/$1.results" 2>/dev/null; }

# Why a desktop's results do not count, or nothing when they do.
result_problem() { # <desktop>
    local token status
    [[ -e $DIR/$1.results ]] || {
        echo "no result of this run"
        return
    }
    read -r token status <<<"$(run_line "$1")"
    if [[ -z $token ]]; then
        echo "its results file has no run line: its run did not end"
    elif [[ $token != "$RUN_TOKEN" ]]; then
        echo "its results are of another run ($token, this run is $RUN_TOKEN): stale"
    elif grep -q "^start"$'\t' "$DIR/$1.results"; then
        echo "did not start; see its run"
    elif [[ $status != 0 ]]; then
        echo "its run ended with exit status $status"
    fi
}

# A cell: ok, "ok (<how it was checked>)", "lacks <protocol>", FAIL, or -
# when the case did not run in this run.
cell() { # <desktop> <check>
    [[ $(run_line "$1") == "$RUN_TOKEN "* ]] || {
        echo -
        return
    }
    awk -F'\t' -v c="$2" '$1 == c {
        if ($2 == "PASS") print ($3 == "" ? "ok" : "ok (" $3 ")")
        else if ($2 == "LACKS") print "lacks " $3
        else print "FAIL"
        found = 1
    } END { if (!found) print "-" }' "$DIR/$1.results" 2>/dev/null
}

print_table() { # <desktop...>
    local desktop check row names=() checks=()
    # The checks in the order of the desktop that ran the most.
    for desktop in "$@"; do
        mapfile -t names < <(cut -f1 "$DIR/$desktop.results" 2>/dev/null | grep -vx 'start\|run')
        ((${#names[@]} > ${#checks[@]})) && checks=("${names[@]}")
    done
    row="| desktop |"
    for check in "${checks[@]}"; do row+=" $check |"; done
    echo "$row"
    row="|---|"
    for check in "${checks[@]}"; do row+="---|"; done
    echo "$row"
    for desktop in "$@"; do
        row="| $desktop |"
        for check in "${checks[@]}"; do
            row+=" $(cell "$desktop" "$check") |"
        done
        echo "$row"
    done
}

table() { # <dir> [desktop...]
    DIR=$1
    shift
    local desktops=("$@") desktop problem
    source "$HERE/../lib/checks.sh"
    ((${#desktops[@]} > 0)) || desktops=("${WINDOW_MANAGERS[@]}" "${DESKTOPS[@]}")
    RUN_TOKEN=$(cat "$DIR/run.token" 2>/dev/null) || RUN_TOKEN=""
    [[ -n $RUN_TOKEN ]] || bad "no $DIR/run.token: no run was started (--new-run)"
    echo "=== the window on each desktop"
    print_table "${desktops[@]}"
    echo
    for desktop in "${desktops[@]}"; do
        problem=$(result_problem "$desktop")
        if [[ -n $problem ]]; then
            bad "$desktop: $problem"
            continue
        fi
        ok "$desktop: the results of this run, exit status 0"
        awk -F'\t' -v d="$desktop" '$2 == "FAIL" { print "  " d " / " $1 ": " $3 }' "$DIR/$desktop.results"
    done
}

case ${1:-} in
--new-run)
    (($# == 2)) || usage
    new_run "$2"
    ;;
--one)
    (($# == 5)) || usage
    run_one "$2" "$3" "$4" "$5"
    ;;
--table)
    (($# >= 2)) || usage
    table "${@:2}"
    ;;
*)
    (($# >= 3)) || usage
    CLOCK=$1 OBSERVE=$2 OUT=$3
    desktops=("${@:4}")
    ((${#desktops[@]} > 0)) || desktops=("${WINDOW_MANAGERS[@]}" "${DESKTOPS[@]}")
    new_run "$OUT"
    declare -A pid
    started=$SECONDS
    for desktop in "${desktops[@]}"; do
        bash "$0" --one "$CLOCK" "$OBSERVE" "$OUT" "$desktop" >"$OUT/$desktop.log" 2>&1 &
        pid[$desktop]=$!
    done
    for desktop in "${desktops[@]}"; do
        wait "${pid[$desktop]}"
        echo "=== $desktop"
        cat "$OUT/$desktop.log"
    done
    echo "    (all desktops in $((SECONDS - started)) s)"
    table "$OUT" "${desktops[@]}"
    ;;
esac
