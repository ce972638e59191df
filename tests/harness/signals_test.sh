#!/usr/bin/env bash
# The harness's signals reach its own children only. A pid kept from $!
# may name another program once its child has ended (bash waits for it at
# once and the pid is free): here that other program is a sleep whose
# parent has gone, as a recycled pid's would be someone else's.
#
# Usage: signals_test.sh [--plain-kill]
#   --plain-kill   signals with kill as the harness once did (must fail)
set -euo pipefail
HERE=$(dirname "$(realpath "$0")")
source "$HERE/../lib/script.sh"
source "$HERE/../lib/checks.sh"
(($# == 0)) || [[ $# == 1 && $1 == --plain-kill ]] || usage
[[ ${1:-} != --plain-kill ]] || signal_child() { kill "-$1" "$2" 2>/dev/null; }
not() { ! "$@"; }
is_alive() { [[ -e /proc/$1 && $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) != Z ]]; }

sleep 30 &
child=$!
other=$(sleep 30 >/dev/null 2>&1 & echo $!)
session_cleanup() { kill -KILL "$child" "$other" 2>/dev/null || true; }

# Not through check: its command runs in a subshell, whose children these
# are not.
verdict() { if "${@:2}"; then ok "$1"; else bad "$1"; fi; } # <what> <command...>
verdict "a child of this shell is one" is_child "$child"
verdict "a process of another parent is none" not is_child "$other"
verdict "a signal reaches the child" signal_child TERM "$child"
wait "$child" 2>/dev/null || true
verdict "the child ended" not is_alive "$child"
verdict "a pid that names another's process is not signalled" not signal_child TERM "$other"
verdict "that process lives on" is_alive "$other"
verdict "nor is a pid of no process" not signal_child TERM 2147483647
