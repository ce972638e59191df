#!/usr/bin/env bash
# Builds the Windows packages in a configured mingw build directory and
# checks that the zip holds Clock.exe, the README and the licence, and
# nothing else. (tests/wine/run_installer.sh checks the installer.)
#
# Usage: scripts/check-zip.sh <build-dir>
set -euo pipefail
build=${1:?usage: check-zip.sh <build-dir>}
rm -f "$build"/Clock-*-win64.zip "$build"/Clock-*-win64-setup.exe
cmake --build "$build" --target package >/dev/null
shopt -s nullglob
zips=("$build"/Clock-*-win64.zip)
((${#zips[@]} == 1)) || { echo "FAIL  expected one Clock-*-win64.zip in $build" >&2; exit 1; }
listing=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if not n.endswith("/"))))' "${zips[0]}")
names=$(sed 's|^[^/]*/||' <<<"$listing" | sort | tr '\n' ' ')
if [[ $names != "Clock.exe LICENSE.txt README.txt " ]]; then
    echo "FAIL  ${zips[0]} holds: $listing" >&2
    exit 1
fi
echo "ok    ${zips[0]}: Clock.exe, LICENSE.txt and README.txt ($(stat -c %s "${zips[0]}") bytes)"
