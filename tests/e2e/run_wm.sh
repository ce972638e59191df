#!/usr/bin/env bash
# The clock's window under one window manager, in an X server of its own
# (Xvfb, or the desktop's Xwayland): the checks of tests/e2e/run_wm_matrix.sh,
# one case each, from a fresh start of the program. One line per case, then
# "N passed, M failed".
#
# Usage: run_wm.sh <manager> <clock> <clock_observer> <results file> <screenshot dir>
#   <manager>       one of mutter kwin_x11 xfwm4 fluxbox openbox, or of the
#                   desktops i3 sway kwin_wayland mutter_wayland weston sway_x2
#                   (tests/lib/desktops.sh)
#   <results file>  gets a line per case: its name, PASS, LACKS or FAIL, and
#                   the first failure, the protocols that the desktop lacks,
#                   or how a pass was checked
# Needs: Xvfb (xvfb), the manager (tests/lib/x_session.sh), libfaketime and,
# for the PNG screenshots, convert (imagemagick).
set -euo pipefail

HERE=$(dirname "$(realpath "$0")")
source "$HERE/../lib/script.sh"
take_arguments WINDOW_MANAGER= CLOCK OBSERVE RESULTS= SHOTS= -- "$@"
mkdir -p "$SHOTS"
: >"$RESULTS"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-wm-$WINDOW_MANAGER.XXXXXX")

# The screen and the window as the form defines them at 96 pixels per inch.
SCREEN_W=1024 SCREEN_H=768
CLIENT_W=138 CLIENT_H=136
COVER_PID=""
source "$HERE/../lib/driver.sh"

# The next case's window may get the id of this one's: the manager is to be
# done with it first.
case_cleanup() {
    stop_cover
    wait_window_manager || bad "$WINDOW_MANAGER did not take a window after the case"
}

stop_cover() {
    [[ -n $COVER_PID ]] || return 0
    signal_child TERM "$COVER_PID" || true
    wait "$COVER_PID" 2>/dev/null || true
    COVER_PID=""
}

# The clock, mapped and painted, its properties read.
start_and_read() {
    start_clock "$CLOCK" && find_clock || return 1
    wait_label 30000 || bad "no aqua label after the window mapped"
    read_props "$WIN"
}

# Whether a rectangle lies within another: x,y and WxH each.
contains() { # <x,y> <WxH> <x,y> <WxH>
    local ox oy ow oh ix iy iw ih
    IFS=, read -r ox oy <<<"$1"
    IFS=x read -r ow oh <<<"$2"
    IFS=, read -r ix iy <<<"$3"
    IFS=x read -r iw ih <<<"$4"
    ((ix >= ox && iy >= oy && ix + iw <= ox + ow && iy + ih <= oy + oh))
}

# --- Checks where a desktop lacks what the common ones look at ---

# Without frame extents the clock knows no frame and asks for the corner
# that centres its client area. Where a window that asks for a corner lands
# is the desktop's to say (weston puts the corner of its frame there, under
# its shadow; sway centres the client): a plain window that asks for the same
# corner shows it. The plain window is COVER_PID, which case_cleanup ends.
expect_client_centred() {
    local corner
    expect_eq "_NET_FRAME_EXTENTS" "$(prop _NET_FRAME_EXTENTS)" ""
    corner="$(((SCREEN_W - CLIENT_W) / 2)),$(((SCREEN_H - CLIENT_H) / 2))"
    "$OBSERVE" cover "${corner%,*}" "${corner#*,}" "$CLIENT_W" "$CLIENT_H" 20000 >"$WORK/plain.id" &
    COVER_PID=$!
    wait_until 30 grep -q . "$WORK/plain.id" || {
        bad "the plain window did not open"
        return 1
    }
    wait_window_manager || bad "the manager did not take a window after the plain one"
    # weston tells the X server where it put a frame only when the window is
    # next drawn (until then the server has the frame at 0,0): the clock's
    # first tick, the plain window's restack, and a drawing of the plain
    # window's background that the observer asks for. Each move of a frame
    # comes as a ConfigureNotify, for which it waits until the two agree.
    local places=""
    places=$("$OBSERVE" wait-same-position "$WIN" "$(<"$WORK/plain.id")" 30000) || true
    read_props "$WIN"
    expect_eq "client's top-left corner, where a plain window asking for $corner lands" \
        "$(prop CLIENT_POSITION)" "${places#* }"
}

# The size hints pin the client area where no allowed actions are published.
expect_size_hints() {
    expect_eq "_NET_WM_ALLOWED_ACTIONS" "$(prop _NET_WM_ALLOWED_ACTIONS)" ""
    expect_eq "minimum size" "$(prop MIN_SIZE)" "${CLIENT_W}x${CLIENT_H}"
    expect_eq "maximum size" "$(prop MAX_SIZE)" "${CLIENT_W}x${CLIENT_H}"
}

# A key binding or a pager asks for fullscreen: the window keeps its size
# and its place and gets no fullscreen state, or loses it again at once.
expect_no_fullscreen() {
    local before at
    # weston tells the X server where it put a frame only when the window is
    # next drawn: the place is read after a tick has drawn.
    wait_face 30000 || bad "no face drawn within 30 s before the fullscreen request"
    read_props "$WIN"
    before=$(prop CLIENT_POSITION)
    "$OBSERVE" fullscreen "$WIN"
    wait_window_manager || bad "the manager did not take a window after the fullscreen request"
    # A manager that grants the state first, and the clock that takes it
    # back, each change the size and the state with an event.
    "$OBSERVE" wait-not-fullscreen "$WIN" "$CLIENT_W" "$CLIENT_H" 30000 || true
    read_props "$WIN"
    expect_eq "client size after asking for fullscreen" "$(prop CLIENT_SIZE)" "${CLIENT_W}x${CLIENT_H}"
    expect_word "_NET_WM_STATE" "$(prop _NET_WM_STATE)" _NET_WM_STATE_FULLSCREEN no
    # The next tick's drawing brings weston's place of the frame; a move, the
    # manager's or the clock's, comes as a ConfigureNotify.
    wait_face 30000 || bad "no face drawn within 30 s after the fullscreen request"
    at=$("$OBSERVE" wait-position "$WIN" "${before%,*}" "${before#*,}" 0 30000) || true
    expect_eq "client's top-left corner after asking for fullscreen" "$at" "$before"
}

# The desktop's close, WM_DELETE_WINDOW, where it offers pagers none.
expect_wm_delete_closes() {
    expect_word "_NET_SUPPORTED" "$(xprop -root -notype _NET_SUPPORTED | sed 's/^[^=]*= //; s/,//g')" \
        _NET_CLOSE_WINDOW no
    expect_close_exit_0 close WM_DELETE_WINDOW 5000
}

# --- Cases ---

case_title_and_size() {
    start_and_read || return 1
    expect_title_and_size
}

case_centred() {
    start_and_read || return 1
    if desktop_lacks "$WINDOW_MANAGER" frame-extents; then expect_client_centred; else expect_frame_centred; fi
}

# Another program's window opened later over the clock's place, activated
# and raised: the clock stays in front, on the screen and in the stacking
# order.
case_above_later_window() {
    local position size x y cover cover_props cover_at cover_size magenta aqua
    start_and_read || return 1
    ! desktop_lacks "$WINDOW_MANAGER" above || return 0
    expect_word "_NET_WM_STATE" "$(prop _NET_WM_STATE)" _NET_WM_STATE_ABOVE yes
    position=$(prop CLIENT_POSITION) size=$(prop CLIENT_SIZE)
    IFS=, read -r x y <<<"$position"
    # The observer prints the window's id once it is mapped, through a FIFO
    # that the read waits on (at once empty when the observer ends first).
    rm -f "$WORK/cover.id"
    mkfifo "$WORK/cover.id"
    "$OBSERVE" cover $((x - 60)) $((y - 80)) $((CLIENT_W + 120)) $((CLIENT_H + 160)) 60000 \
        >"$WORK/cover.id" &
    COVER_PID=$!
    cover=""
    read -r -t 30 cover <"$WORK/cover.id" || true
    [[ -n $cover ]] || {
        bad "the other window did not open"
        return 1
    }
    wait_window_manager || bad "$WINDOW_MANAGER did not take a window after the other one"
    cover_props=$("$OBSERVE" props "$cover")
    cover_at=$(sed -n 's/^CLIENT_POSITION=//p' <<<"$cover_props")
    cover_size=$(sed -n 's/^CLIENT_SIZE=//p' <<<"$cover_props")
    if contains "$cover_at" "$cover_size" "$position" "$size"; then
        ok "the other window ($cover_size at $cover_at) lies over the clock ($size at $position)"
    else
        bad "the other window ($cover_size at $cover_at) does not cover the clock ($size at $position)"
    fi
    expect_eq "the clock's frame in the stacking order" "$("$OBSERVE" stacking "$WIN" "$cover")" above
    if desktop_brings_x "$WINDOW_MANAGER"; then
        echo "  the desktop's Xwayland is rootless: its root window holds no picture of the screen"
        CHECKED_BY="stacking order"
        return 0
    fi
    # A compositing manager (mutter) may shift the colours a little, and
    # show the clock's repaint after the clock drew it: the picture of the
    # clock's place on the screen is taken once the screen's drawing shows
    # the label there.
    "$OBSERVE" wait-screen-label "$WIN" "$WORK/on-screen.ppm" 30000 || true
    save_png "$WORK/on-screen.ppm" "$WINDOW_MANAGER-above"
    magenta=$("$OBSERVE" count-near "$WORK/on-screen.ppm" 0 0 "$CLIENT_W" "$CLIENT_H" 255 0 255 64)
    expect_eq "pixels of the other window on the clock's place on the screen" "$magenta" 0
    aqua=$("$OBSERVE" count-near "$WORK/on-screen.ppm" 96 120 "$CLIENT_W" "$CLIENT_H" 0 255 255 16)
    if ((aqua > 0)); then ok "the label on the screen: $aqua pixels"; else bad "no label on the screen"; fi
}

# The manager offers no maximise and no resize, and does neither when a
# pager asks it to (_NET_WM_STATE, _NET_MOVERESIZE_WINDOW), as a keyboard
# shortcut or a taskbar menu does; nor fullscreen.
case_no_maximise_or_resize() {
    start_and_read || return 1
    if desktop_lacks "$WINDOW_MANAGER" allowed-actions; then expect_size_hints; else expect_fixed_size; fi
    "$OBSERVE" maximize "$WIN"
    "$OBSERVE" resize "$WIN" 400 300
    # The manager handles requests in order: done with these once it has
    # taken and let go of a window after them.
    wait_window_manager || bad "$WINDOW_MANAGER did not take a window after the requests"
    read_props "$WIN"
    expect_eq "client size after asking to maximise and to resize" "$(prop CLIENT_SIZE)" \
        "${CLIENT_W}x${CLIENT_H}"
    expect_word "_NET_WM_STATE" "$(prop _NET_WM_STATE)" _NET_WM_STATE_MAXIMIZED_VERT no
    expect_word "_NET_WM_STATE" "$(prop _NET_WM_STATE)" _NET_WM_STATE_MAXIMIZED_HORZ no
    expect_no_fullscreen
}

case_minimise_restore() {
    start_clock "$CLOCK" && find_clock || return 1
    desktop_lacks "$WINDOW_MANAGER" minimise || expect_minimise_restore
}

# The face at a fixed time, under the manager (a compositing one draws the
# window's picture itself).
case_face() {
    start_clock_at 10:10:30 "$CLOCK" && find_clock || return 1
    snapshot_when painted-face "$WINDOW_MANAGER-face-10-10-30" 30000 || {
        bad "no face drawn within 30 s"
        return 1
    }
    expect_face "$WORK/$WINDOW_MANAGER-face-10-10-30.ppm" 10:10:30 x11
}

# Closed as the manager's close button closes it.
case_close() {
    start_and_read || return 1
    if desktop_lacks "$WINDOW_MANAGER" wm-close; then expect_wm_delete_closes; else expect_close_exit_0 wm-close _NET_CLOSE_WINDOW 5000; fi
}

# --- Main ---

require Xvfb xvfb
start_x || {
    failed=$((failed + 1))
    printf 'start\tFAIL\t%s did not start\n' "$WINDOW_MANAGER" >>"$RESULTS"
    exit 1
}
# The names are the columns of README.md's table of desktops.
run_case "title, size" case_title_and_size
run_case "above a later window" case_above_later_window
run_case "centred" case_centred
run_case "no maximise, resize, fullscreen" case_no_maximise_or_resize
run_case "minimise, restore" case_minimise_restore
run_case "face at 10:10:30" case_face
run_case "close, exit 0" case_close
