# The one bookkeeping of checks, sourced by every driver that checks
# something: tests/lib/driver.sh (the end-to-end, Wine and reliability runs
# and the soaks), tests/lib/must_fail.sh and scripts/check-package.sh;
# tests/e2e/run_wm_matrix.sh checks its table's results with it.
#
# Provides:
#   ok <text>, bad <text>       a check passed or failed, one line each;
#                               passed and failed count them, faults the
#                               failures of the running case
#   count_check ok|bad          counts a check whose line is printed elsewhere
#   expect_eq <what> <actual> <expected>
#   expect_word <what> <list> <word> yes|no
#   check <what> <command...>   passes when the command succeeds
#   run_case <name> <function>  one case: "--- name", its checks, "PASS|FAIL  name"
#   now_ms                      milliseconds of the real-time clock
# and an EXIT trap (finish) that calls the hooks, removes WORK, prints
# "N passed, M failed" (checks) and fails when a check failed or the script
# ended otherwise than with 0 or with 77 (skipped, for ctest).
#
# Hooks, each called when defined:
#   case_stop        run_case after each case, first (the library that
#                    starts the program stops it: tests/lib/driver.sh)
#   case_cleanup     run_case after case_stop (the driver's own)
#   session_cleanup  finish, before WORK goes (the library's: the program,
#                    the X session and the driver's driver_cleanup)
#   RESULTS          a file that gets one line per case: its name, PASS,
#                    LACKS (what the desktop does not offer was left out,
#                    LACKING) or FAIL, and the first failure, what was left
#                    out, or for a pass how it was checked where the case
#                    says (CHECKED_BY), separated by tabs

passed=0 failed=0 faults=0 CASE="" FIRST_FAULT="" CHECKED_BY=""

ok() {
    echo "  ok    $*"
    passed=$((passed + 1))
}
bad() {
    echo "  FAIL  $*"
    ((faults > 0)) || FIRST_FAULT=$*
    faults=$((faults + 1))
    failed=$((failed + 1))
}
count_check() { # ok|bad
    if [[ $1 == ok ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

expect_eq() { # <what> <actual> <expected>
    if [[ $2 == "$3" ]]; then ok "$1: $2"; else bad "$1: '$2', expected '$3'"; fi
}

expect_word() { # <what> <list> <word> yes|no
    local found=no
    [[ " $2 " == *" $3 "* ]] && found=yes
    if [[ $found == "$4" ]]; then
        ok "$1 $([[ $4 == yes ]] && echo has || echo lacks) $3"
    else
        bad "$1 $([[ $4 == yes ]] && echo lacks || echo has) $3: '$2'"
    fi
}

check() { # <what> <command...>
    local what=$1 out
    shift
    if out=$("$@" 2>&1); then ok "$what"; else bad "$what: $(head -c 400 <<<"$out")"; fi
}

run_case() { # <name> <function>
    local verdict=PASS
    CASE=$1 faults=0 FIRST_FAULT="" LACKING="" CHECKED_BY=""
    echo "--- $1"
    "$2" || { ((faults > 0)) || bad "the case ended early"; }
    if declare -F case_stop >/dev/null; then case_stop; fi
    if declare -F case_cleanup >/dev/null; then case_cleanup; fi
    if ((faults > 0)); then
        verdict=FAIL
    elif [[ -n $LACKING ]]; then
        verdict=LACKS
    fi
    echo "$verdict  $1"
    [[ -z ${RESULTS:-} ]] || printf '%s\t%s\t%s\n' "$1" "$verdict" "${FIRST_FAULT:-${LACKING:-$CHECKED_BY}}" >>"$RESULTS"
    CASE=""
}

finish() {
    local status=$?
    trap - EXIT
    if [[ -n $CASE ]]; then
        bad "the driver stopped in the case \"$CASE\" (status $status)"
        echo "FAIL  $CASE"
        [[ -z ${RESULTS:-} ]] || printf '%s\tFAIL\t%s\n' "$CASE" "$FIRST_FAULT" >>"$RESULTS"
    fi
    if declare -F session_cleanup >/dev/null; then session_cleanup; fi
    [[ -z ${WORK:-} ]] || rm -rf "$WORK"
    echo "$passed passed, $failed failed"
    ((failed == 0)) || exit 1
    ((status == 0 || status == 77)) || exit 1
    exit "$status"
}
trap finish EXIT
trap 'exit 130' INT TERM
