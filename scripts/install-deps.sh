#!/usr/bin/env bash
# Installs the Debian packages that building ("build"), running ("run") or
# testing ("test") the clock needs, when any of them is missing.
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libx11-dev libx11-xcb-dev libxcb1-dev libxft-dev
       libxrender-dev libfontconfig-dev python3)
run=(fonts-liberation2)
test=(libgtest-dev libbenchmark-dev xvfb openbox libfaketime x11-utils x11-xserver-utils
      locales strace x11-apps xdotool imagemagick libxres-dev valgrind
      desktop-file-utils dpkg-dev file zip cppcheck clang-tidy
      g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev googletest
      wine wine64 fonts-wine man-db lintian appstream nsis ccache)

wanted=("${build[@]}" "${run[@]}")
for part in "$@"; do
    case "$part" in
    run) ;;
    test) wanted+=("${test[@]}") ;;
    *) echo "install-deps: unknown part '$part'" >&2; exit 2 ;;
    esac
done

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
        missing+=("$package")
    fi
done

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

if [ ${#missing[@]} -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The readings are checked under a decimal-comma locale.
if [[ " $* " == *" test "* ]] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
