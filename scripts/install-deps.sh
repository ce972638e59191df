#!/usr/bin/env bash
# Installs the Debian packages that building ("build"), running ("run") or
# testing ("test") the clock needs, when any of them is missing. "arm64" is
# the cross build for 64-bit ARM and its runs under qemu (part of "test"):
# the arm64 libraries come through multiarch, for which the architecture is
# added to dpkg first.
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libx11-dev libx11-xcb-dev libxcb1-dev libxft-dev
       libxrender-dev libxrandr-dev libxinerama-dev libfontconfig-dev python3)
run=(fonts-liberation2)
test=(libgtest-dev libbenchmark-dev xvfb xserver-xephyr openbox fluxbox libfaketime x11-utils x11-xserver-utils
      locales strace x11-apps xdotool imagemagick libxres-dev libxdamage-dev valgrind
      desktop-file-utils dpkg-dev file zip cppcheck clang-tidy
      g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev googletest
      wine wine64 fonts-wine man-db buici-clock lintian appstream nsis ccache
      mutter kwin-x11 kwin-style-breeze xfwm4 xfconf dbus)
# qemu runs the arm64 programs with the arm64 loader and C and C++ libraries
# of multiarch (libc6:arm64, libstdc++6:arm64), as an arm64 machine would.
arm64=(crossbuild-essential-arm64 qemu-user dpkg-dev libc6:arm64 libstdc++6:arm64
       libx11-dev:arm64 libxft-dev:arm64 libx11-xcb-dev:arm64 libxcb1-dev:arm64
       libxrender-dev:arm64 libfontconfig-dev:arm64 libxrandr-dev:arm64 libxinerama-dev:arm64
       libfaketime:arm64 libgtest-dev:arm64 libbenchmark-dev:arm64)

wanted=("${build[@]}" "${run[@]}")
for part in "$@"; do
    case "$part" in
    run) ;;
    test) wanted+=("${test[@]}" "${arm64[@]}") ;;
    arm64) wanted+=("${arm64[@]}") ;;
    *) echo "install-deps: unknown part '$part'" >&2; exit 2 ;;
    esac
done

# A name without architecture means the machine's own (or "all"): with
# multiarch, dpkg-query would also count another architecture's instance,
# libfaketime:arm64 for libfaketime.
native=$(dpkg --print-architecture)
installed() { # <package>[:<architecture>]
    local arch=$native
    [[ $1 != *:* ]] || arch=${1#*:}
    dpkg-query -W -f='${Status} ${Architecture}\n' "${1%%:*}" 2>/dev/null |
        grep -Eq "ok installed ($arch|all)$"
}

missing=()
for package in "${wanted[@]}"; do
    installed "$package" || missing+=("$package")
done

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# The update below then reads the new architecture's package lists.
if [[ " ${missing[*]} " == *:arm64* && $native != arm64 ]] &&
    ! dpkg --print-foreign-architectures | grep -qx arm64; then
    echo "install-deps: adding the dpkg architecture arm64"
    as_root dpkg --add-architecture arm64
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The readings are checked under a decimal-comma locale.
if [[ " $* " == *" test "* ]] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
