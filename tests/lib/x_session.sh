# The one way the tests start an X server and a window manager. Sourced by
# tests/lib/driver.sh (so every end-to-end and reliability driver and the
# soaks), scripts/check-package.sh, scripts/screenshot.sh,
# bench/compare_xclock.sh, bench/tick_table.sh and
# tests/x11/tick_syscalls.sh; run as a command by the C++ backend tests
# (tests/x11/XvfbServer.cpp):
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
# Provides, beside what tests/lib/script.sh (require, wait_until,
# wait_for_exit, stop_process_group) does:
#   start_x_session <dir> <width>x<height> [<manager> [<rc.xml>]]
#                                 Xvfb and optionally a window manager
#                                 (start_window_manager); sets DISPLAY,
#                                 DISPLAY_NUMBER, XVFB_PID and WM_PID
#   start_xephyr <dir> <Xephyr arguments...>
#                                 Xephyr in the Xvfb of start_x_session; sets
#                                 DISPLAY to it and XEPHYR_PID
#   start_window_manager <dir> <manager> [<rc.xml>]
#                                 one of WINDOW_MANAGERS on DISPLAY, or of
#                                 tests/lib/desktops.sh's DESKTOPS, in a
#                                 process group of its own with everything
#                                 it starts; returns once it has taken and let
#                                 go of a window (clock_observer wait-wm, at
#                                 OBSERVE); openbox with its stock settings
#                                 or with <rc.xml>
#   stop_x_session                stops what start_x_session, start_xephyr
#                                 and start_window_manager started
#
# Messages go to standard error under the name of the sourcing script.
# Needs: Xvfb (xvfb), Xephyr (xserver-xephyr) for start_xephyr, clock_observer
# for any window manager, and the manager's package: openbox, mutter,
# kwin-x11 (with kwin-style-breeze for its stock frame), xfwm4 (with xfconf),
# fluxbox; dbus for the session bus of mutter, kwin_x11 and xfwm4.

XVFB_PID="" XEPHYR_PID="" WM_PID="" DISPLAY_NUMBER=""
WINDOW_MANAGERS=(mutter kwin_x11 xfwm4 fluxbox openbox)
source "$(dirname "${BASH_SOURCE[0]}")/script.sh"
source "$(dirname "${BASH_SOURCE[0]}")/desktops.sh"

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

stop_server() { # <pid>
    [[ -n $1 ]] || return 0
    signal_child TERM "$1" || true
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
