#!/usr/bin/env bash
# End-to-end tests of where the clock opens on a screen of several monitors:
# centred with its frame on the primary monitor, and its error box kept on
# the monitor of the clock; and of its frame under fluxbox, which makes the
# frame's size known only after the window is mapped. One line per case,
# then "N passed, M failed".
#
# Xvfb puts all its screens at 0,0; Xephyr with +xinerama and several
# -screen WxH+X+Y, run inside an Xvfb, makes monitors side by side (its
# RandR reports the first of them as the one monitor). RandR monitors with
# a primary elsewhere than at 0,0 are made in Xvfb itself (xrandr
# --setmonitor).
#
# Usage: run_monitors.sh <clock> <clock_observer> <window/MainIcon.txt> <screenshot dir>
# Needs: Xvfb (xvfb), Xephyr (xserver-xephyr), openbox, fluxbox, xprop
# (x11-utils), xrandr (x11-xserver-utils) and libfaketime.
set -euo pipefail

if (($# != 4)); then
    echo "usage: $0 <clock> <clock_observer> <MainIcon.txt> <screenshot dir>" >&2
    exit 2
fi
CLOCK=$(realpath "$1")
OBSERVE=$(realpath "$2")
ICON_ART=$(realpath "$3")
SHOTS=$4
HERE=$(dirname "$(realpath "$0")")
mkdir -p "$SHOTS"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-monitors.XXXXXX")

SCREEN_W="" SCREEN_H=""
CLIENT_W=138 CLIENT_H=136
XEPHYR_PID=""
source "$HERE/../lib/driver.sh"

# --- The servers ---

# The window manager on $DISPLAY, with settings of its own and none of the
# user's; ready once it has framed a window.
start_wm() { # openbox|fluxbox
    mkdir -p "$WORK/config/openbox" "$WORK/home"
    case $1 in
    openbox)
        echo '<openbox_menu xmlns="http://openbox.org/3.4/menu"/>' >"$WORK/config/openbox/menu.xml"
        XDG_CONFIG_HOME="$WORK/config" XDG_CONFIG_DIRS="$WORK/config" \
            openbox --config-file "$HERE/openbox-rc.xml" --sm-disable >"$WORK/wm.log" 2>&1 &
        ;;
    fluxbox)
        # NOTE: fluxbox fills a missing ~/.fluxbox with Debian's settings
        # (and copies them over an -rc file), whose wallpaper fbsetbg cannot
        # set without an image viewer: it opens a message window. So the
        # home is its own and complete: no toolbar, no wallpaper.
        local dir="$WORK/home/.fluxbox" file
        mkdir -p "$dir"
        for file in keys apps menu windowmenu slitlist; do : >"$dir/$file"; done
        echo 'background: none' >"$dir/overlay"
        printf '%s\n' "session.configVersion: 13" "session.screen0.toolbar.visible: false" \
            "session.screen0.rootCommand:" "session.screen0.workspaces: 1" >"$dir/init"
        HOME="$WORK/home" fluxbox >"$WORK/wm.log" 2>&1 &
        ;;
    esac
    WM_PID=$!
    "$OBSERVE" wait-managed 10000 || {
        echo "$DRIVER: $1 did not start:" >&2
        cat "$WORK/wm.log" >&2
        return 1
    }
}

# Xvfb of one screen, the window manager on it.
start_xvfb() { # <width>x<height> openbox|fluxbox
    start_x_session "$WORK" "$1" && start_wm "$2"
}

# Xephyr inside an Xvfb large enough to hold its screens.
start_xephyr() { # openbox|fluxbox <Xephyr arguments...>
    local wm=$1
    shift
    start_x_session "$WORK" 2400x1100 || return 1
    # As with Xvfb (start_x_session): a server starting at the same moment
    # may take the number, and this one is started again.
    local attempt
    for attempt in 1 2 3; do
        Xephyr -displayfd 3 -nolisten tcp "$@" 3>"$WORK/xephyr.display" >"$WORK/xephyr.log" 2>&1 &
        XEPHYR_PID=$!
        wait_until 20 xephyr_listening || true
        kill -0 "$XEPHYR_PID" 2>/dev/null && [[ $(cat "$WORK/xephyr.display") == *[0-9] ]] && break
        stop_pid "$XEPHYR_PID"
        XEPHYR_PID=""
    done
    if [[ -z $XEPHYR_PID ]]; then
        echo "$DRIVER: Xephyr did not start:" >&2
        cat "$WORK/xephyr.log" >&2
        return 1
    fi
    export DISPLAY=":$(tr -d '\n' <"$WORK/xephyr.display")"
    start_wm "$wm"
}

xephyr_listening() {
    [[ $(cat "$WORK/xephyr.display" 2>/dev/null) == *[0-9] ]] || ! kill -0 "$XEPHYR_PID" 2>/dev/null
}

stop_pid() { # <pid>: asked to end, then made to
    [[ -n $1 ]] || return 0
    kill "$1" 2>/dev/null || true
    wait_until 3 eval "! kill -0 $1 2>/dev/null" || kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# The window manager before the server it runs on, Xephyr before its host.
stop_servers() {
    stop_clock
    stop_pid "$WM_PID"
    stop_pid "$XEPHYR_PID"
    WM_PID="" XEPHYR_PID=""
    stop_x_session
}
driver_cleanup() { stop_servers; }

# --- Checks ---

find_clock() {
    WIN=$("$OBSERVE" find-window Clock 5000) && return 0
    bad "no window titled \"Clock\" within 5 s; the program said: $(head -c 300 "$WORK/clock.err")"
    return 1
}

# Reads the window's properties once its frame is known: a window manager
# that answers no request for it (fluxbox) sets it once it manages the window.
read_framed() { # <window>
    local deadline=$((SECONDS + 3))
    read_props "$1"
    while [[ -z $(prop _NET_FRAME_EXTENTS) ]] && ((SECONDS < deadline)); do
        sleep 0.05
        read_props "$1"
    done
    [[ -n $(prop _NET_FRAME_EXTENTS) ]] || {
        bad "no _NET_FRAME_EXTENTS on $1"
        return 1
    }
}

# The frame's top-left corner and outer size of the window read last, as
# "x y width height".
frame_of_props() {
    local l=0 r=0 t=0 b=0 x y w h
    [[ -z $(prop _NET_FRAME_EXTENTS) ]] || read -r l r t b <<<"$(prop _NET_FRAME_EXTENTS)"
    IFS=, read -r x y <<<"$(prop CLIENT_POSITION)"
    IFS=x read -r w h <<<"$(prop CLIENT_SIZE)"
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# Within a pixel: a frame of odd height has no exact middle, and a window
# manager that centres it (fluxbox) may round the other way.
expect_near() { # <what> <actual x,y> <expected x,y>
    local ax ay ex ey
    IFS=, read -r ax ay <<<"$2"
    IFS=, read -r ex ey <<<"$3"
    if (((ax - ex) * (ax - ex) <= 1 && (ay - ey) * (ay - ey) <= 1)); then
        ok "$1: $2 (centred: $3)"
    else
        bad "$1: $2, expected $3"
    fi
}

# The clock's frame is centred on the monitor, as the first show places it.
expect_centred_on() { # <monitor x> <monitor y> <monitor width> <monitor height>
    local fx fy fw fh left top
    read_framed "$WIN" || return 1
    read -r fx fy fw fh <<<"$(frame_of_props)"
    left=$(($1 + ($3 - fw) / 2)) top=$(($2 + ($4 - fh) / 2))
    expect_near "frame's corner (frame ${fw}x$fh) on the monitor ${3}x$4+$1+$2" "$fx,$fy" "$left,$top"
}

opens_centred_on() { # <monitor x> <monitor y> <monitor width> <monitor height>
    start_clock "$CLOCK" && find_clock || return 1
    expect_centred_on "$@"
}

# --- Cases ---

case_equal_monitors() {
    start_xephyr openbox +xinerama -screen 1024x768+0+0 -screen 1024x768+1024+0 || return 1
    opens_centred_on 0 0 1024 768
}

# The root is 2080 x 1024: the smaller monitor holds neither its middle nor
# its height.
case_xinerama_only() {
    start_xephyr openbox -extension RANDR +xinerama -screen 800x600+0+0 -screen 1280x1024+800+0 || return 1
    opens_centred_on 0 0 800 600
}

case_larger_first_fluxbox() {
    start_xephyr fluxbox +xinerama -screen 1280x1024+0+0 -screen 1024x768+1280+0 || return 1
    opens_centred_on 0 0 1280 1024
}

primary_on_the_right() { # [openbox|fluxbox]
    if [[ -n ${1:-} ]]; then start_xvfb 2048x768 "$1"; else start_x_session "$WORK" 2048x768; fi || return 1
    xrandr --setmonitor left 1024/271x768/203+0+0 none &&
        xrandr --setmonitor '*right' 1024/271x768/203+1024+0 none
}

case_primary_on_the_right() {
    primary_on_the_right openbox || return 1
    opens_centred_on 1024 0 1024 768
}

case_one_screen_fluxbox() {
    start_xvfb 1024x768 fluxbox || return 1
    opens_centred_on 0 0 1024 768
}

# Each tick of a clock some 8000 years ahead fails ("Invalid argument to
# date encode"), and each failure opens an error box over the clock. With
# the clock moved to the left edge of the primary monitor, a box centred on
# the clock would reach into the monitor beside it; it stays on the clock's.
# No window manager: openbox would keep the box on the monitor by itself.
case_error_box() {
    local cx cy box fx fy fw fh
    primary_on_the_right || return 1
    start_clock env LD_PRELOAD="$(faketime_preload "$CLOCK")" FAKETIME="+3000000d" \
        DONT_FAKE_MONOTONIC=1 TZ=UTC "$CLOCK" && find_clock || return 1
    read_props "$WIN"
    expect_eq "the clock, centred on the primary monitor" "$(prop CLIENT_POSITION)" \
        "$((1024 + (1024 - CLIENT_W) / 2)),$(((768 - CLIENT_H) / 2))"
    "$OBSERVE" move "$WIN" 1024 300
    read_props "$WIN"
    IFS=, read -r cx cy <<<"$(prop CLIENT_POSITION)"
    expect_eq "the clock moved to the monitor's left edge" "$cx,$cy" "1024,300"
    # The newest box came after the move, whichever tick opened the first.
    sleep 1.3
    box=$("$OBSERVE" find-windows clock | sort | tail -n 1)
    [[ -n $box ]] || {
        bad "no error box titled \"clock\" 1.3 s after the move"
        return 1
    }
    read_props "$box"
    read -r fx fy fw fh <<<"$(frame_of_props)"
    expect_eq "the box (${fw}x$fh) over the clock's centre $((cx + CLIENT_W / 2)),$((cy + CLIENT_H / 2))" \
        "$fx,$fy" "1024,$((cy + CLIENT_H / 2 - fh / 2))"
    kill -TERM "$CLOCK_PID" 2>/dev/null || true
}

# --- Main ---

require Xvfb xvfb
require Xephyr xserver-xephyr
require openbox openbox
require fluxbox fluxbox
require xprop x11-utils
require xrandr x11-xserver-utils
[[ -x $CLOCK ]] || {
    echo "$DRIVER: no program at $CLOCK" >&2
    exit 1
}
faketime_preload "$CLOCK" >/dev/null || {
    echo "$DRIVER: libfaketime.so.1 not found (apt-get install libfaketime)" >&2
    exit 1
}
monitor_case() { # <name> <function>
    run_case "$1" "$2"
    stop_servers
}
monitor_case "two monitors of 1024x768 side by side: on the first" case_equal_monitors
monitor_case "800x600 beside 1280x1024, Xinerama without RandR: on the first" case_xinerama_only
monitor_case "1280x1024 beside 1024x768 under fluxbox: on the first" case_larger_first_fluxbox
monitor_case "RandR primary on the right: on the primary" case_primary_on_the_right
monitor_case "one screen under fluxbox: the frame centred" case_one_screen_fluxbox
monitor_case "error box on the clock's monitor" case_error_box
