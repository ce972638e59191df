#!/usr/bin/env bash
# Builds the Debian source package and its binary packages from the
# checkout as it is now (dpkg-buildpackage -us -uc, in build/debian), and
# checks them: lintian --pedantic on the source and the binaries, every tag
# down to the pedantic ones a failure unless debian/ overrides it; the
# program's hardening; its build ID and debug link, which the dbgsym
# package's debug file answers. Then the installed package tested as
# Debian tests it, autopkgtest with the null runner (debian/tests).
# The null runner installs the package and the test's dependencies on this
# machine; the package goes again afterwards unless it was installed
# before.
#
# Usage: check-debian.sh build | test [<.deb>]
#   build         builds the packages and checks them, all but autopkgtest
#   test [<.deb>] runs autopkgtest on the package that build made, or on
#                 <.deb> (tests/debian/broken-program.sh makes one that must
#                 fail)
# Needs: dpkg-dev, debhelper, lintian, autopkgtest, the build dependencies
# of debian/control and the test's of debian/tests/control.
set -euo pipefail

if ! { (($# == 1)) && [[ $1 == build ]]; } && ! { (($# >= 1 && $# <= 2)) && [[ $1 == test ]]; }; then
    echo "usage: $0 build | test [<.deb>]" >&2
    exit 2
fi
SOURCE=$(realpath "$(dirname "$0")/..")
source "$SOURCE/tests/lib/checks.sh"
source "$SOURCE/tests/lib/script.sh"
for tool in dpkg-buildpackage:dpkg-dev dh:debhelper lintian:lintian autopkgtest:autopkgtest; do
    require "${tool%%:*}" "${tool#*:}"
done
OUT=$SOURCE/build/debian
VERSION=$(dpkg-parsechangelog -l "$SOURCE/debian/changelog" -S Version)
ARCH=$(dpkg --print-architecture)
TREE=$OUT/clock-$VERSION
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-debian.XXXXXX")
installed_before=$(dpkg-query -W -f='${Status}' clock 2>/dev/null | grep -c ' installed$' || true)
session_cleanup() {
    ((installed_before > 0)) || ! dpkg-query -W clock >/dev/null 2>&1 ||
        dpkg --purge clock >/dev/null || echo "check-debian.sh: could not remove the package clock" >&2
}

build_ids() { readelf -n "$1" 2>/dev/null | sed -n 's/^ *Build ID: //p'; }
if [[ $1 == build ]]; then
    echo "--- dpkg-buildpackage -us -uc in $TREE"
    rm -rf "$OUT"
    mkdir -p "$TREE"
    (cd "$SOURCE" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 tar -c --no-recursion) | tar -x -C "$TREE"
    started=$SECONDS
    (cd "$TREE" && DEB_BUILD_OPTIONS="parallel=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)} ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc) \
        >"$OUT/build.log" 2>&1 || {
        cat "$OUT/build.log" >&2
        bad "dpkg-buildpackage failed"
        exit 1
    }
    echo "built in $((SECONDS - started)) s: $(cd "$OUT" && echo *.dsc *.deb)"
    grep -E 'tests passed, [0-9]+ tests? failed' "$OUT/build.log" || echo "(no tests at build time)"

    echo "--- lintian $(lintian --version | awk '{print $2}') --pedantic"
    status=0
    lintian --pedantic --info --display-experimental --fail-on error,warning,info,pedantic \
        "$OUT/clock_${VERSION}_$ARCH.changes" >"$WORK/lintian.txt" 2>&1 || status=$?
    tags=$(grep -v '^running with root privileges' "$WORK/lintian.txt" || true)
    [[ -z $tags ]] || sed 's/^/        /' <<<"$tags"
    if ((status == 0)) && [[ -z $tags ]]; then ok "source and binaries: no tag"; else bad "lintian's tags above"; fi

    echo "--- the program"
    dpkg-deb -x "$OUT/clock_${VERSION}_$ARCH.deb" "$WORK/clock"
    dpkg-deb -x "$OUT/clock-dbgsym_${VERSION}_$ARCH.deb" "$WORK/dbgsym"
    check "hardened (check-hardening.sh)" "$SOURCE/scripts/check-hardening.sh" "$WORK/clock/usr/bin/clock"
    id=$(build_ids "$WORK/clock/usr/bin/clock")
    check "a build ID (${id:-none})" test -n "$id"
    link=$(readelf --string-dump=.gnu_debuglink "$WORK/clock/usr/bin/clock" 2>/dev/null | sed -n 's/^ *\[ *0\] *//p')
    expect_eq "the debug link" "$link" "${id:2}.debug"
    debug=$WORK/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    check "the dbgsym package has it" test -f "$debug"
    expect_eq "its build ID" "$(build_ids "$debug")" "$id"
    exit 0
fi

DEBS=("$(realpath "${2:-$OUT/clock_${VERSION}_$ARCH.deb}")")
[[ -d $TREE/debian && -f ${DEBS[0]} ]] || {
    echo "check-debian.sh: no $TREE or ${DEBS[0]}: run check-debian.sh build first" >&2
    exit 2
}

echo "--- autopkgtest (null runner): ${DEBS[*]##*/}"
status=0
# The tests run in the unpacked source tree, debian/tests and tests/lib
# from this checkout.
cp -a "$SOURCE/debian/tests/." "$TREE/debian/tests/"
autopkgtest --output-dir="$WORK/autopkgtest" "${DEBS[@]}" "$TREE/" -- null >"$WORK/autopkgtest.log" 2>&1 || status=$?
sed -n '/^ok  \|^FAIL\|^        \|^[a-z-]* *\(PASS\|FAIL\|SKIP\)/p' "$WORK/autopkgtest.log"
if ((status == 0)); then
    ok "autopkgtest: every test passed"
else
    tail -n 20 "$WORK/autopkgtest.log"
    bad "autopkgtest: status $status"
fi
