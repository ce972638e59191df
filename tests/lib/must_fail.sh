#!/usr/bin/env bash
# Runs a check on a fixture made to fail it: passes only when the check
# fails, and for the reason named, a line of its output matching the
# pattern. So a check that cannot fail, or fails for another reason, shows.
#
# Usage: must_fail.sh <extended regular expression> <command...>
set -euo pipefail

if (($# < 2)); then
    echo "usage: $0 <extended regular expression> <command...>" >&2
    exit 2
fi
PATTERN=$1
shift
source "$(dirname "$(realpath "$0")")/checks.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-must-fail.XXXXXX")

status=0
"$@" 2>&1 | tee "$WORK/out" || status=${PIPESTATUS[0]}
echo "--- the check on the fixture"
if ((status == 0)); then
    bad "passed on a fixture made to fail it"
elif line=$(grep -E -m 1 -- "$PATTERN" "$WORK/out"); then
    ok "failed as it must (status $status): $line"
else
    bad "failed (status $status), but no line matches /$PATTERN/"
fi
