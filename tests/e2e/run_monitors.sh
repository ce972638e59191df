#!/usr/bin/env bash
# End-to-end tests of where the clock opens on a screen of several monitors:
# centred with its frame on the primary monitor, and its error box kept on
# the monitor of the clock, and brought back when the monitors change under
# it (with no window manager, under openbox, xfwm4 and mutter, and when
# sway's scale changes); and of
# its frame under fluxbox, which makes the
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
# Needs: Xvfb (xvfb), Xephyr (xserver-xephyr), openbox, fluxbox, xfwm4,
# mutter, sway with Xwayland (tests/lib/desktops.sh), xprop and xdpyinfo (x11-utils), xrandr (x11-xserver-utils) and
# libfaketime.
set -euo pipefail

HERE=$(dirname "$(realpath "$0")")
source "$HERE/../lib/script.sh"
take_arguments CLOCK OBSERVE ICON_ART SHOTS= -- "$@"
mkdir -p "$SHOTS"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-monitors.XXXXXX")

SCREEN_W="" SCREEN_H=""
CLIENT_W=138 CLIENT_H=136
source "$HERE/../lib/driver.sh"

# --- The servers ---

# Xvfb of one screen, the window manager on it.
start_xvfb() { # <width>x<height> <manager>
    start_x_session "$WORK" "$1" "$2" "$(manager_rc "$2")"
}

# Xephyr inside an Xvfb large enough to hold its screens.
start_monitors() { # openbox|fluxbox <Xephyr arguments...>
    local wm=$1
    shift
    start_x_session "$WORK" 2400x1100 && start_xephyr "$WORK" "$@" &&
        start_window_manager "$WORK" "$wm" "$(manager_rc "$wm")"
}

# --- Checks ---

opens_centred_on() { # <monitor x> <monitor y> <monitor width> <monitor height>
    start_clock "$CLOCK" && find_clock || return 1
    # Within a pixel: a frame of odd height has no exact middle, and a
    # window manager that centres it (fluxbox) may round the other way.
    expect_frame_centred 1 "$@"
}

# The face at a fixed time, on a screen of several monitors.
expect_face_on_monitors() {
    start_clock_at 10:10:30 "$CLOCK" && find_clock || return 1
    snapshot_when painted-face monitors-face-10-10-30 30000 || {
        bad "no face drawn within 30 s"
        return 1
    }
    expect_face "$WORK/monitors-face-10-10-30.ppm" 10:10:30 x11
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

# --- Cases ---

case_equal_monitors() {
    start_monitors openbox +xinerama -screen 1024x768+0+0 -screen 1024x768+1024+0 || return 1
    opens_centred_on 0 0 1024 768
}

# The root is 2080 x 1024: the smaller monitor holds neither its middle nor
# its height.
case_xinerama_only() {
    start_monitors openbox -extension RANDR +xinerama -screen 800x600+0+0 -screen 1280x1024+800+0 || return 1
    opens_centred_on 0 0 800 600
}

case_larger_first_fluxbox() {
    start_monitors fluxbox +xinerama -screen 1280x1024+0+0 -screen 1024x768+1280+0 || return 1
    opens_centred_on 0 0 1280 1024
}

# Two monitors side by side, the primary on the right. The left one holds
# the server's output, so that no monitor spans the whole screen, as on a
# machine with two screens.
primary_on_the_right() { # [manager]
    if [[ -n ${1:-} ]]; then start_xvfb 2048x768 "$1"; else start_x_session "$WORK" 2048x768; fi || return 1
    set_monitor left 1024/271x768/203+0+0 screen && set_monitor '*right' 1024/271x768/203+1024+0 none
}

# xrandr names on standard output the outputs that a monitor takes.
set_monitor() { xrandr --setmonitor "$@" >/dev/null; } # <name> <geometry> <outputs>

case_primary_on_the_right() {
    primary_on_the_right openbox || return 1
    opens_centred_on 1024 0 1024 768
}

case_face_on_monitors() {
    start_monitors openbox +xinerama -screen 1024x768+0+0 -screen 1024x768+1024+0 || return 1
    expect_face_on_monitors
}

case_one_screen_fluxbox() {
    start_xvfb 1024x768 fluxbox || return 1
    opens_centred_on 0 0 1024 768
}

# Centred with its frame, or, with no window manager or none that tells
# the frame, the window itself.
expect_centred_on() { # <area x> <area y> <area width> <area height>
    if [[ -n $MANAGER && " ${DESKTOP_LIMITS[$MANAGER]:-} " != *" frame-extents "* ]]; then
        expect_frame_centred 1 "$@"
        return
    fi
    local x=$(($1 + ($3 - CLIENT_W) / 2)) y=$(($2 + ($4 - CLIENT_H) / 2)) at what="the window centred on $3x$4+$1+$2"
    if at=$("$OBSERVE" wait-position "$WIN" "$x" "$y" 0 30000); then
        ok "$what: $at"
    else
        bad "$what: ${at:-nowhere}, expected $x,$y"
    fi
    read_props "$WIN"
}

clock_on_the_right() {
    start_clock "$CLOCK" && find_clock || return 1
    expect_centred_on 1024 0 1024 768
}

# The clock has handled what the server told it before a tick that it
# drew after the one under way: it reads its events before its timers.
two_ticks_later() { # <what happened>
    "$OBSERVE" wait-picture "$WIN" next-face "$WORK/tick.ppm" 30000 >/dev/null &&
        "$OBSERVE" wait-picture "$WIN" next-face "$WORK/tick.ppm" 30000 >/dev/null ||
        bad "no two ticks drawn after $1"
}

root_size() { xdpyinfo | awk '/dimensions:/ { print $2 }'; }

# As when a laptop's external monitor is unplugged: the screen shrinks away
# from under the clock, which comes back centred on the monitor left.
# (xrandr then complains of the output that it cannot fit, once the screen
# has shrunk.)
case_screen_shrinks() {
    primary_on_the_right "$MANAGER" && clock_on_the_right || return 1
    xrandr --fb 1024x768 2>/dev/null || true
    expect_eq "the screen after it shrank" "$(root_size)" 1024x768
    expect_centred_on 0 0 1024 768
}

# The primary moves to the other monitor: the clock stays where it is, also
# over the two ticks after the change. Then the monitor under it goes, and
# it comes back centred on the primary.
case_monitors_change() {
    local before
    primary_on_the_right "$MANAGER" && clock_on_the_right || return 1
    before=$(prop CLIENT_POSITION)
    xrandr --delmonitor left && set_monitor '*left' 1024/271x768/203+0+0 screen || {
        bad "xrandr could not make the left monitor the primary"
        return 1
    }
    two_ticks_later "the primary changed"
    read_props "$WIN"
    expect_eq "the clock after the primary moved to the other monitor" "$(prop CLIENT_POSITION)" "$before"
    xrandr --delmonitor right
    expect_centred_on 0 0 1024 768
}

# sway's output goes to twice the scale, as a user sets it for a HiDPI
# screen: the X screen halves to 512x384, and the clock, now mostly off it,
# comes back centred. Back at scale 1 it stays, wholly on the screen.
case_sway_scale() {
    local sockets before
    MANAGER=sway
    start_x_session "$WORK" 1024x768 sway && start_clock "$CLOCK" && find_clock || return 1
    expect_centred_on 0 0 1024 768
    sockets=("$WORK"/runtime/sway-ipc.*.sock)
    swaymsg -s "${sockets[0]}" output HEADLESS-1 scale 2 >/dev/null || {
        bad "swaymsg could not set the scale"
        return 1
    }
    expect_centred_on 0 0 512 384
    before=$(prop CLIENT_POSITION)
    swaymsg -s "${sockets[0]}" output HEADLESS-1 scale 1 >/dev/null
    two_ticks_later "the scale went back"
    read_props "$WIN"
    expect_eq "the clock after the scale went back to 1" "$(prop CLIENT_POSITION)" "$before"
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
    # A tick that began before the move may open its box where the clock
    # was: the second box opened after the move is a later tick's.
    box=$("$OBSERVE" find-new-window clock 30000 $("$OBSERVE" find-windows clock)) &&
        box=$("$OBSERVE" find-new-window clock 30000 $("$OBSERVE" find-windows clock)) || {
        bad "no second error box titled \"clock\" within 30 s of the move"
        return 1
    }
    read_props "$box"
    read -r fx fy fw fh <<<"$(frame_of_props)"
    expect_eq "the box (${fw}x$fh) over the clock's centre $((cx + CLIENT_W / 2)),$((cy + CLIENT_H / 2))" \
        "$fx,$fy" "1024,$((cy + CLIENT_H / 2 - fh / 2))"
    signal_child TERM "$CLOCK_PID" || true
}

# --- Main ---

require Xvfb xvfb
require Xephyr xserver-xephyr
require openbox openbox
require fluxbox fluxbox
require xprop x11-utils
require xrandr x11-xserver-utils
require xdpyinfo x11-utils
require xfwm4 xfwm4
require mutter mutter
require sway sway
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
    stop_x_session
}
monitor_case "two monitors of 1024x768 side by side: on the first" case_equal_monitors
monitor_case "800x600 beside 1280x1024, Xinerama without RandR: on the first" case_xinerama_only
monitor_case "1280x1024 beside 1024x768 under fluxbox: on the first" case_larger_first_fluxbox
monitor_case "RandR primary on the right: on the primary" case_primary_on_the_right
monitor_case "two monitors: the face at 10:10:30" case_face_on_monitors
monitor_case "one screen under fluxbox: the frame centred" case_one_screen_fluxbox
monitor_case "error box on the clock's monitor" case_error_box
# The monitors change under a clock with no window manager, and under
# openbox, xfwm4 and mutter (MANAGER).
for MANAGER in "" openbox xfwm4 mutter; do
    under=${MANAGER:-no manager}
    monitor_case "$under: the screen shrinks under the clock: back on the primary" case_screen_shrinks
    monitor_case "$under: the primary changes, then the clock's monitor goes" case_monitors_change
done
monitor_case "sway: the output's scale doubles under the clock, then goes back" case_sway_scale
