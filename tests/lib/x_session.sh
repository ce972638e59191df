# The one way the tests start an X server and a window manager. Sourced by
# tests/lib/driver.sh (so every end-to-end driver), tests/lib/checks.sh's
# users (the reliability drivers, tests/soak/run_soak.sh,
# scripts/check-package.sh) and tests/x11/tick_syscalls.sh; run as a
# command by the C++ backend tests (tests/x11/XvfbServer.cpp):
#   x_session.sh display-server <dir> <width>x<height>
#                                 starts Xvfb as start_x_session does, prints
#                                 its display number and runs until SIGTERM,
#                                 which ends the server with it
#   x_session.sh window-manager <dir> <manager> [<rc.xml>]
#                                 starts the manager on DISPLAY, waits until
#                                 it handles requests, prints the leader of
#                                 its process group and leaves it running
#   x_session.sh stop-window-manager <leader>
#
# Provides:
#   require <program> <package>   ends the script when the program is missing
#   wait_until <seconds> <command...>
#   wait_for_exit <pid> <timeout-ms>
#                                 the child's end, its status in EXIT_STATUS
#   start_x_session <dir> <width>x<height> [<manager> [<rc.xml>]]
#                                 Xvfb and optionally a window manager
#                                 (start_window_manager); sets DISPLAY,
#                                 DISPLAY_NUMBER, XVFB_PID and WM_PID
#   start_xephyr <dir> <Xephyr arguments...>
#                                 Xephyr in the Xvfb of start_x_session; sets
#                                 DISPLAY to it and XEPHYR_PID
#   start_window_manager <dir> <manager> [<rc.xml>]
#                                 one of WINDOW_MANAGERS on DISPLAY, in a
#                                 process group of its own with everything
#                                 it starts; returns once it has taken and let
#                                 go of a window (clock_observer wait-wm, at
#                                 OBSERVE); openbox with its stock settings
#                                 or with <rc.xml>
#   stop_x_session                stops what start_x_session, start_xephyr
#                                 and start_window_manager started
#   faketime_preload <program>    the LD_PRELOAD list that puts libfaketime
#                                 into the program
#   faketime_mapped <pid> <program>
#                                 whether the process has the program's
#                                 libfaketime mapped
#   program_multiarch <program>   its multiarch directory (x86_64-linux-gnu)
#   program_command <program> [<preload list>]
#                                 sets PROGRAM_COMMAND to the words that start
#                                 the program, under qemu when it is built for
#                                 another architecture than the host's, with
#                                 the preload list in its environment
#
# Messages go to standard error under the name of the sourcing script.
# Needs: Xvfb (xvfb), Xephyr (xserver-xephyr) for start_xephyr, clock_observer
# for any window manager, and the manager's package: openbox, mutter,
# kwin-x11 (with kwin-style-breeze for its stock frame), xfwm4 (with xfconf),
# fluxbox; dbus for the session bus of mutter, kwin_x11 and xfwm4.

XVFB_PID="" XEPHYR_PID="" WM_PID="" DISPLAY_NUMBER=""
WINDOW_MANAGERS=(mutter kwin_x11 xfwm4 fluxbox openbox)
source "$(dirname "${BASH_SOURCE[0]}")/desktops.sh"

# A driver that keeps a tally of failures (failed) counts the missing program.
require() { # <program> <package>
    command -v "$1" >/dev/null || {
        echo "${0##*/}: $1 is missing: apt-get install $2" >&2
        failed=$((${failed:-0} + 1))
        exit 1
    }
}

# For what has no event to wait for (a file that another process writes).
wait_until() { # <seconds> <command...>
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# Waits for a child of this shell to end and sets EXIT_STATUS; fails when
# it outlives the time. The deadline is a timer process: wait -n returns at
# the first of the two to end. (The timer is killed with SIGKILL: before it
# runs sleep, it is a copy of this shell, whose traps would end the script.)
wait_for_exit() { # <pid> <timeout-ms>
    local timer ended="" status=0 seconds
    seconds=$(($2 / 1000)).$(printf %03d $(($2 % 1000)))
    sleep "$seconds" &
    timer=$!
    # A child that ended before wait -n is no job of it any more; wait
    # <pid> still has its status.
    wait -n -p ended "$1" "$timer" 2>/dev/null || status=$?
    if [[ -z $ended ]] && ! kill -0 "$1" 2>/dev/null; then
        ended=$1 status=0
        wait "$1" || status=$?
    fi
    [[ $ended == "$1" ]] || return 1
    kill -KILL "$timer" 2>/dev/null || true
    wait "$timer" 2>/dev/null || true
    EXIT_STATUS=$status
}

# Starts an X server with -displayfd: it takes the first free display number
# itself and writes it once it listens, so that servers starting at the same
# moment never race for a number. The number comes through a FIFO: the read
# returns with it, or at once with nothing when the server ends first.
start_display_server() { # <dir> <name> <server command...>: sets SERVER_PID and SERVER_NUMBER
    local dir=$1 name=$2 fifo="$1/$2.displayfd"
    shift 2
    rm -f "$fifo"
    mkfifo "$fifo"
    "$@" -displayfd 3 3>"$fifo" >"$dir/$name.log" 2>&1 &
    SERVER_PID=$! SERVER_NUMBER=""
    read -r -t 60 SERVER_NUMBER <"$fifo" || true
    rm -f "$fifo"
    [[ $SERVER_NUMBER =~ ^[0-9]+$ ]] && return 0
    echo "${0##*/}: $name did not start:" >&2
    cat "$dir/$name.log" >&2
    return 1
}

start_x_session() { # <dir> <width>x<height> [<manager> [<rc.xml>]]
    local dir=$1
    if desktop_brings_x "${3:-}"; then start_window_manager "$1" "$3"; return; fi
    # -noreset: what a test sets on the server (RandR monitors) outlives the
    # client that set it, also while no other client is connected.
    start_display_server "$dir" xvfb Xvfb -screen 0 "${2}x24" -nolisten tcp -noreset || {
        XVFB_PID=$SERVER_PID
        stop_x_session
        return 1
    }
    XVFB_PID=$SERVER_PID DISPLAY_NUMBER=$SERVER_NUMBER
    export DISPLAY=":$DISPLAY_NUMBER"
    [[ -z ${3:-} ]] || start_window_manager "$dir" "$3" "${4:-}"
}

# Xephyr shows its screens in a window of the X server on DISPLAY; with
# +xinerama and several -screen WxH+X+Y, they are monitors side by side.
start_xephyr() { # <dir> <Xephyr arguments...>
    local dir=$1
    shift
    start_display_server "$dir" xephyr Xephyr -nolisten tcp "$@" || {
        XEPHYR_PID=$SERVER_PID
        return 1
    }
    XEPHYR_PID=$SERVER_PID
    export DISPLAY=":$SERVER_NUMBER"
}

# The manager's command line, as its desktop starts it on X11, in
# WM_COMMAND. mutter, kwin_x11 and xfwm4 need a session bus; xfwm4's
# settings daemon (xfconfd) is started by the bus.
set_window_manager_command() { # <manager> [<openbox rc.xml>]
    case $1 in
    openbox) WM_COMMAND=(openbox --sm-disable ${2:+--config-file "$2"}) ;;
    mutter) WM_COMMAND=(dbus-run-session -- mutter --x11 --replace --sm-disable) ;;
    kwin_x11) WM_COMMAND=(dbus-run-session -- kwin_x11 --replace) ;;
    xfwm4) WM_COMMAND=(dbus-run-session -- xfwm4 --compositor=off --sm-client-disable) ;;
    fluxbox) WM_COMMAND=(fluxbox) ;;
    *) return 1 ;;
    esac
}

# NOTE: fluxbox fills a missing ~/.fluxbox with Debian's settings (and
# copies them over an -rc file), whose wallpaper fbsetbg cannot set without
# an image viewer: it opens a message window. So its home is complete: no
# toolbar, no wallpaper, one workspace.
prepare_fluxbox_home() { # <home>
    local dir="$1/.fluxbox" file
    mkdir -p "$dir"
    for file in keys apps menu windowmenu slitlist; do : >"$dir/$file"; done
    echo 'background: none' >"$dir/overlay"
    printf '%s\n' "session.configVersion: 13" "session.screen0.toolbar.visible: false" \
        "session.screen0.rootCommand:" "session.screen0.workspaces: 1" >"$dir/init"
}

start_window_manager() { # <dir> <manager> [<openbox rc.xml>]
    local dir=$1 WM_COMMAND=()
    if desktop_named "$2"; then start_desktop "$1" "$2"; return; fi
    set_window_manager_command "$2" "${3:-}" || {
        echo "${0##*/}: no window manager named $2; known: ${WINDOW_MANAGERS[*]}" >&2
        return 1
    }
    [[ -x ${OBSERVE:-} ]] || {
        echo "${0##*/}: start_window_manager needs OBSERVE, the path of clock_observer" >&2
        return 1
    }
    # A home, configuration and runtime directory of its own: nothing from
    # the user's, and nothing written into them (kwin writes its kwinrc).
    # With <rc.xml>, openbox has its settings and nothing from the system,
    # not even the menu; without, its stock settings, in which Alt+F4
    # closes the active window.
    mkdir -p "$dir/home" "$dir/config" "$dir/runtime"
    chmod 700 "$dir/runtime"
    [[ $2 != fluxbox ]] || prepare_fluxbox_home "$dir/home"
    if [[ -n ${3:-} ]]; then
        mkdir -p "$dir/config/openbox"
        echo '<openbox_menu xmlns="http://openbox.org/3.4/menu"/>' >"$dir/config/openbox/menu.xml"
    fi
    # setsid: a process group of its own (a background job of a script
    # leads none, so setsid needs no fork and WM_PID leads the group), which
    # stop_x_session ends whole, with the bus and what the bus started.
    HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_CONFIG_DIRS="${3:+$dir/config}" \
        XDG_CACHE_HOME="$dir/home/.cache" XDG_DATA_HOME="$dir/home/.local/share" \
        XDG_RUNTIME_DIR="$dir/runtime" setsid "${WM_COMMAND[@]}" >"$dir/wm.log" 2>&1 &
    WM_PID=$!
    # Ready once it has taken a window of the observer's and let it go: it
    # handles requests, and is done with every window that went before.
    "$OBSERVE" wait-wm 60000 || {
        echo "${0##*/}: $2 did not start:" >&2
        cat "$dir/wm.log" >&2
        return 1
    }
}

# Whether a process of the group still runs; the leader, this shell's
# child, stays a zombie until it is waited for and does not count.
group_running() { # <process group>
    local stat line fields
    for stat in /proc/[0-9]*/stat; do
        read -r line 2>/dev/null <"$stat" || continue
        read -ra fields <<<"${line##*) }" # state, parent, group, ...
        [[ ${fields[2]} == "$1" && ${fields[0]} != Z ]] && return 0
    done
    return 1
}

# A manager may take its time over SIGTERM, or ignore it (fluxbox at
# times): the group gets a moment, then SIGKILL.
stop_process_group() { # <leader>
    local deadline=$((SECONDS + 3))
    kill -TERM -- "-$1" 2>/dev/null || true
    while group_running "$1"; do
        ((SECONDS < deadline)) || {
            kill -KILL -- "-$1" 2>/dev/null || true
            break
        }
        sleep 0.05
    done
    wait "$1" 2>/dev/null || true
}

stop_server() { # <pid>
    [[ -n $1 ]] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# The manager before the server it runs on, Xephyr before its host.
stop_x_session() {
    [[ $XVFB_PID != "$WM_PID" ]] || XVFB_PID=""
    [[ -z $WM_PID ]] || stop_process_group "$WM_PID"
    stop_server "$XEPHYR_PID"
    stop_server "$XVFB_PID"
    WM_PID="" XEPHYR_PID="" XVFB_PID=""
}

# An unsigned field of an ELF file in the file's byte order (EI_DATA: 1
# little-endian, 2 big-endian).
elf_field() { # <file> <EI_DATA> <offset> <size>
    local bytes value=0 i
    read -ra bytes <<<"$(od -An -tu1 -j"$3" -N"$4" "$1")"
    for ((i = 0; i < ${#bytes[@]}; i++)); do
        if (($2 == 2)); then
            value=$((value * 256 + bytes[i]))
        else
            value=$((value * 256 + bytes[${#bytes[@]} - 1 - i]))
        fi
    done
    echo "$value"
}

# The multiarch directory of an ELF program, from its class, byte order and
# e_machine (read in that order), and for 32-bit ARM the float ABI of its
# e_flags. A script (wine is one) runs a program of the machine's own
# architecture.
program_multiarch() { # <program>
    local program ident machine flags
    program=$(command -v "$1") || return 1
    if [[ $(head -c 4 "$program" 2>/dev/null | od -An -c | tr -d ' ') != 177ELF ]]; then
        echo "$(uname -m)-linux-gnu"
        return 0
    fi
    ident=$(od -An -tu1 -j4 -N2 "$program" | xargs) # EI_CLASS EI_DATA
    machine=$(elf_field "$program" "${ident#* }" 18 2)
    case "$machine/$ident" in
    62/"2 1") echo x86_64-linux-gnu ;;
    3/"1 1") echo i386-linux-gnu ;;
    183/"2 1") echo aarch64-linux-gnu ;;
    40/"1 1")
        flags=$(elf_field "$program" "${ident#* }" 36 4) # EF_ARM_ABI_FLOAT_HARD
        if ((flags & 0x400)); then echo arm-linux-gnueabihf; else echo arm-linux-gnueabi; fi
        ;;
    21/"2 1") echo powerpc64le-linux-gnu ;;
    22/"2 2") echo s390x-linux-gnu ;;
    8/"2 1") echo mips64el-linux-gnuabi64 ;;
    *) return 1 ;;
    esac
}

# The tree of an architecture's libraries that scripts/install-deps.sh
# unpacks where multiarch cannot install them (s390x, mips64el); nothing for
# the others, whose libraries are at their multiarch paths.
CROSS_TREES=/opt/clock-cross
cross_tree() { # <multiarch directory>
    [[ ! -f $CROSS_TREES/$1/.packages ]] || echo "$CROSS_TREES/$1"
}

# Fails, quietly, when libfaketime is not installed for the program's own
# architecture: the loader would skip a library of another one, and the
# program would run at the real time. A sanitised build needs its runtime
# first among the preloaded libraries.
faketime_preload() { # <program>
    local lib asan
    lib=$(faketime_library "$1") || return 1
    [[ -e $lib ]] || return 1
    asan=$(ldd "$1" 2>/dev/null | awk '$1 ~ /^libasan\./ { print $3 }') || true
    echo "${asan:+$asan:}$lib"
}

faketime_library() { # <program>
    local arch
    arch=$(program_multiarch "$1") || return 1
    echo "$(cross_tree "$arch")/usr/lib/$arch/faketime/libfaketime.so.1"
}

# The loader skips a preload that it cannot use with a line on standard
# error at most, and the program then runs at the real time: what needs the
# fixed time checks the process's mappings for the library of the program's
# own architecture (under qemu, one of the host's would be in qemu).
faketime_mapped() { # <pid> <program>
    local lib
    lib=$(faketime_library "$2") || return 1
    grep -qF " $lib" "/proc/$1/maps" 2>/dev/null
}

# qemu's user mode runs a program of another architecture: EMULATOR is qemu
# with its options, empty for the machine's own. Multiarch's loader and
# libraries are found at their own paths; those of an unpacked tree through
# -L. On mips64el, qemu's default CPU ignores fesetround.
program_emulator() { # <program>
    local arch tree
    arch=$(program_multiarch "$1") || return 1
    EMULATOR=()
    [[ $arch != "$(program_multiarch "$BASH")" ]] || return 0
    case $arch in
    i386-*) EMULATOR=(qemu-i386) ;;
    arm-*) EMULATOR=(qemu-arm) ;;
    powerpc64le-*) EMULATOR=(qemu-ppc64le) ;;
    mips64el-*) EMULATOR=(qemu-mips64el -cpu MIPS64R2-generic) ;;
    *) EMULATOR=("qemu-${arch%%-*}") ;;
    esac
    tree=$(cross_tree "$arch")
    [[ -z $tree ]] || EMULATOR+=(-L "$tree")
}

# LD_PRELOAD in qemu's environment would be loaded into qemu itself, so -E
# puts the list into the program's.
program_command() { # <program> [<preload list>]
    local EMULATOR
    program_emulator "$1" || return 1
    if ((${#EMULATOR[@]} == 0)); then
        PROGRAM_COMMAND=("$1")
        [[ -z ${2:-} ]] || PROGRAM_COMMAND=(env "LD_PRELOAD=$2" "$1")
    else
        PROGRAM_COMMAND=("${EMULATOR[@]}" ${2:+-E "LD_PRELOAD=$2"} "$1")
    fi
}

# As a command, for the C++ tests' servers.
if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    set -euo pipefail
    case ${1:-} in
    display-server)
        (($# == 3)) || exit 2
        start_x_session "$2" "$3" >&2
        # The trap runs as soon as the signal ends the wait.
        trap 'stop_x_session; exit 0' TERM
        echo "$DISPLAY_NUMBER"
        wait "$XVFB_PID" || true
        ;;
    window-manager)
        (($# >= 3)) || exit 2
        start_window_manager "$2" "$3" "${4:-}" >&2
        echo "$WM_PID"
        ;;
    stop-window-manager)
        (($# == 2)) || exit 2
        stop_process_group "$2"
        ;;
    *)
        echo "usage: x_session.sh display-server <dir> <width>x<height> | window-manager <dir> <manager> [<rc.xml>] | stop-window-manager <leader>" >&2
        exit 2
        ;;
    esac
fi
