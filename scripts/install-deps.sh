#!/usr/bin/env bash
# Installs the Debian packages that building ("build"), running ("run"),
# testing ("test") or benchmarking ("bench") the clock needs, when any of
# them is missing, as root or through sudo. "arm64" is
# the cross build for 64-bit ARM and its runs under qemu (part of "test"):
# the arm64 libraries come through multiarch, for which the architecture is
# added to dpkg first.
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libx11-dev libx11-xcb-dev libxcb1-dev libxft-dev
       libxrender-dev libxrandr-dev libxinerama-dev libfontconfig-dev python3)
run=(fonts-liberation2)
test=(libgtest-dev libbenchmark-dev xvfb xserver-xephyr openbox fluxbox libfaketime x11-utils x11-xserver-utils
      locales strace xdotool imagemagick libxres-dev libxdamage-dev valgrind
      desktop-file-utils dpkg-dev file zip cppcheck clang-tidy
      g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev googletest
      wine wine64 fonts-wine man-db lintian appstream nsis ccache
      mutter kwin-x11 kwin-style-breeze xfwm4 xfconf dbus
      libmpfr-dev i3-wm sway kwin-wayland weston xwayland)
# The Debian source package's build and checks (scripts/check-debian.sh),
# the autopkgtest's dependencies (debian/tests/control), and the
# reproducibility check's (scripts/check-reproducible.sh); part of "test".
packaging=(debhelper autopkgtest xauth strip-nondeterminism diffoscope-minimal)
# bench/compare_xclock.sh and tick_table.sh: the clocks they compare with
# (xclock and oclock are in x11-apps) and what they run them in and count
# with.
bench=(xvfb openbox strace valgrind x11-apps buici-clock libbenchmark-dev)
# The cross builds for other Linux architectures and their runs under qemu.
# The target's libraries: those the program and its tests link with, its
# loader and C and C++ libraries (qemu runs a program with them, as the
# target machine would), libfaketime for the end-to-end tests.
cross_libraries=(libc6 libstdc++6 libx11-dev libxft-dev libx11-xcb-dev libxcb1-dev libxrender-dev
                 libfontconfig-dev libxrandr-dev libxinerama-dev libfaketime libgtest-dev libbenchmark-dev)
# i386, armhf, ppc64el and arm64 come through multiarch (libx11-dev:armhf, ...).
multiarch=(arm64 i386 armhf ppc64el)
# s390x, mips64el and armel cannot: the security archive carries none of
# them, and their libc6 is then a revision behind the machine's, which
# multiarch does not allow. Their packages are unpacked into a tree of
# their own instead (unpack_tree below), for the linker and for qemu -L.
unpacked=(s390x mips64el armel)
cross_packages() { # <architecture>
    local library
    printf '%s\n' crossbuild-essential-"$1" qemu-user dpkg-dev
    if [[ " ${multiarch[*]} " == *" $1 "* ]]; then
        for library in "${cross_libraries[@]}"; do echo "$library:$1"; done
    else
        echo locales # its localedef makes the tree's locale
    fi
}
wanted=("${build[@]}" "${run[@]}")
for part in "$@"; do
    case "$part" in
    run) ;;
    bench) wanted+=("${bench[@]}") ;;
    test)
        wanted+=("${test[@]}" "${packaging[@]}")
        for arch in "${multiarch[@]}" "${unpacked[@]}"; do mapfile -t -O "${#wanted[@]}" wanted < <(cross_packages "$arch"); done
        ;;
    arm64 | i386 | armhf | armel | ppc64el | s390x | mips64el) mapfile -t -O "${#wanted[@]}" wanted < <(cross_packages "$part") ;;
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

# Called first just before the first change: without root and sudo (a
# minimal Debian has no sudo) it says what to do, and nothing is changed.
parts="$*"
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "install-deps: not root and no sudo: run  su -c '$(realpath "$0") $parts'  (as root, it installs what is missing), then your command again" >&2
        exit 1
    fi
}

# The update below then reads the new architectures' package lists.
for arch in "${multiarch[@]}"; do
    if [[ " ${missing[*]} " == *:$arch\ * && $native != "$arch" ]] &&
        ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        echo "install-deps: adding the dpkg architecture $arch"
        as_root dpkg --add-architecture "$arch"
    fi
done

apt=(apt-get -o DPkg::Lock::Timeout=900)
if [ ${#missing[@]} -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    as_root "${apt[@]}" update -q
    as_root env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi

# The tree of an architecture that multiarch cannot serve:
# /opt/clock-cross/<multiarch triplet>, holding cross_libraries and what they
# depend on as their packages unpack them, and the decimal-comma locale in
# the target's byte order (the machine's locale archive is little-endian);
# the data that is the same on every architecture, the machine's.
# apt resolves and downloads with lists, a cache and an empty status of its
# own, for that architecture alone, and touches nothing of the machine's.
# Made again only when the list of packages changes.
CROSS_TREES=/opt/clock-cross
# The font that the package depends on, for the database alone.
tree_packages=("${cross_libraries[@]}" fonts-liberation2)
# A database of the tree's packages in its var/lib/dpkg, as dpkg would have
# written it had it installed them at <tree>: dpkg-shlibdeps (DPKG_ADMINDIR)
# finds there which package has a library and the library's symbols, and
# dpkg --no-act whether the clock's package would install.
register() { # <deb> <admin dir> <tree>
    local package name control file
    package=$(dpkg-deb -f "$1" Package)
    name=$package
    [[ $(dpkg-deb -f "$1" Multi-Arch) != same ]] || name=$package:$(dpkg-deb -f "$1" Architecture)
    dpkg-deb -f "$1" | sed "/^Package: /a Status: install ok installed" | as_root tee -a "$2/status" >/dev/null
    echo | as_root tee -a "$2/status" >/dev/null
    dpkg-deb --fsys-tarfile "$1" | tar -t | sed -n "s|^\./\(.\)|$3/\1|p" | sed 's|/$||' |
        as_root tee "$2/info/$name.list" >/dev/null
    control=$(as_root mktemp -d)
    as_root dpkg-deb -e "$1" "$control"
    for file in shlibs symbols; do
        [[ ! -f $control/$file ]] || as_root cp "$control/$file" "$2/info/$name.$file"
    done
    as_root rm -rf "$control"
}
unpack_tree() { # <architecture>
    local arch=$1 triplet endian tree work stamp deb
    triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH -a "$arch" 2>/dev/null)
    endian=$(dpkg-architecture -qDEB_HOST_ARCH_ENDIAN -a "$arch" 2>/dev/null)
    tree=$CROSS_TREES/$triplet
    stamp="$arch: ${tree_packages[*]}"
    [[ $(cat "$tree/.packages" 2>/dev/null) != "$stamp" ]] || return 0
    echo "install-deps: unpacking the $arch libraries into $tree"
    as_root mkdir -p "$CROSS_TREES"
    work=$(as_root mktemp -d "$CROSS_TREES/.work.XXXXXX")
    # apt downloads as its user _apt.
    as_root chmod 755 "$work"
    as_root mkdir -p "$work/lists/partial" "$work/archives/partial" "$work/sources" "$work/root/usr/lib/locale"
    as_root touch "$work/status"
    printf 'deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian %s main\n' \
        bookworm bookworm-updates | as_root tee "$work/sources/debian.list" >/dev/null
    local own=(-o APT::Architecture="$arch" -o APT::Architectures="$arch"
               -o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts="$work/sources"
               -o Dir::State::Lists="$work/lists" -o Dir::State::status="$work/status"
               -o Dir::Cache="$work" -o Dir::Cache::archives="$work/archives" -o Debug::NoLocking=1)
    as_root apt-get "${own[@]}" update -q
    as_root apt-get "${own[@]}" install -d -y -q --no-install-recommends "${tree_packages[@]}"
    as_root mkdir -p "$work/root/var/lib/dpkg/info" "$work/root/var/lib/dpkg/updates" "$work/root/var/lib/dpkg/triggers"
    echo "$arch" | as_root tee "$work/root/var/lib/dpkg/arch" >/dev/null
    echo 1 | as_root tee "$work/root/var/lib/dpkg/info/format" >/dev/null # names with :<arch>
    as_root touch "$work/root/var/lib/dpkg/available"
    for deb in "$work"/archives/*.deb; do
        as_root dpkg-deb -x "$deb" "$work/root"
        register "$deb" "$work/root/var/lib/dpkg" "$tree"
    done
    # What no architecture owns stays the machine's, as with multiarch: qemu
    # -L takes a path from the tree when the tree has it, and fontconfig
    # must find the machine's configuration and fonts (Liberation Sans).
    as_root find "$work/root/usr/share" -mindepth 1 -maxdepth 1 ! -name pkgconfig -exec rm -rf {} +
    as_root rm -rf "$work/root/etc"
    # An absolute link (/lib64/ld.so.1, libz.so) would point into the
    # machine's own directories: made relative, it stays in the tree.
    local link target
    while IFS= read -r -d '' link; do
        target=$(readlink "$link")
        as_root ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$work/root$target")" "$link"
    done < <(find "$work/root" -type l -lname '/*' -print0)
    as_root localedef --prefix="$work/root" "--$endian-endian" -i de_DE -f UTF-8 de_DE.UTF-8
    echo "$stamp" | as_root tee "$work/root/.packages" >/dev/null
    as_root rm -rf "$tree"
    as_root mv "$work/root" "$tree"
    as_root rm -rf "$work"
}
for arch in "${unpacked[@]}"; do
    [[ " $* " != *" test "* && " $* " != *" $arch "* ]] || unpack_tree "$arch"
done

# The readings are checked under a decimal-comma locale.
if [[ " $* " == *" test "* ]] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
