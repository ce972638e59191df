#!/usr/bin/env bash
# The fixtures of the autopkgtest: the package that scripts/check-debian.sh
# built, with a broken /usr/bin/clock; check-debian.sh test run on it must
# fail.
#   no-window  a program that ends at once with status 0
#   real-time  the clock itself, started without the preload that holds
#              its time, so that it shows the time of the run
#
# Usage: broken-program.sh no-window|real-time
set -euo pipefail
SOURCE=$(realpath "$(dirname "$0")/../..")
case ${1:-} in
no-window) program='#!/bin/sh\nexit 0\n' ;;
real-time) program='#!/bin/sh\nunset LD_PRELOAD\nexec /usr/bin/clock.real "$@"\n' ;;
*) echo "usage: $0 no-window|real-time" >&2; exit 2 ;;
esac
debs=("$SOURCE"/build/debian/clock_*.deb)
[[ -f ${debs[0]} ]] || {
    echo "broken-program.sh: no package in build/debian: run scripts/check-debian.sh build first" >&2
    exit 2
}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-broken.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
dpkg-deb -R "${debs[0]}" "$WORK/root"
mv "$WORK/root/usr/bin/clock" "$WORK/root/usr/bin/clock.real"
# shellcheck disable=SC2059 # the program's text is the format
printf "$program" >"$WORK/root/usr/bin/clock"
chmod 755 "$WORK/root/usr/bin/clock"
[[ $1 == real-time ]] || rm "$WORK/root/usr/bin/clock.real"
# A version of its own: apt takes a package of the same name and version
# for the same package, and would install another fixture's, or this one
# in place of the real package later, from its cache.
sed -i "s/^Version: .*/&+broken.${1//-/.}/" "$WORK/root/DEBIAN/control"
# The package stays whole: its md5sums name the files it has now.
(cd "$WORK/root" && find usr -type f -exec md5sum {} + | sort -k 2 >DEBIAN/md5sums)
dpkg-deb --root-owner-group -b "$WORK/root" "$WORK/clock_broken.deb" >/dev/null
# Its tally indented: the test command's summary counts the checks of the
# test command's own runs alone.
"$SOURCE/scripts/check-debian.sh" test "$WORK/clock_broken.deb" 2>&1 | sed 's/^/    /'
