#!/usr/bin/env bash
# The fixture of the autopkgtest: the package that scripts/check-debian.sh
# built, its /usr/bin/clock replaced by a program that ends at once with
# status 0 and opens no window. check-debian.sh run on it must fail.
#
# Usage: broken-program.sh
set -euo pipefail
SOURCE=$(realpath "$(dirname "$0")/../..")
debs=("$SOURCE"/build/debian/clock_*.deb)
[[ -f ${debs[0]} ]] || {
    echo "broken-program.sh: no package in build/debian: run scripts/check-debian.sh build first" >&2
    exit 2
}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-broken.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
dpkg-deb -R "${debs[0]}" "$WORK/root"
printf '#!/bin/sh\nexit 0\n' >"$WORK/root/usr/bin/clock"
# The package stays whole: its md5sums name the new program's.
(cd "$WORK/root" && find usr -type f -exec md5sum {} + | sort -k 2 >DEBIAN/md5sums)
dpkg-deb --root-owner-group -b "$WORK/root" "$WORK/clock_broken.deb" >/dev/null
# Its tally indented: the test command's summary counts the checks of the
# test command's own runs alone.
"$SOURCE/scripts/check-debian.sh" test "$WORK/clock_broken.deb" 2>&1 | sed 's/^/    /'
