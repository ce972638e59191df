#!/usr/bin/env bash
# End-to-end tests of the clock: the built program is started as a user
# starts it, in a private Xvfb with openbox, and looked at from outside
# through clock_observer. One line per case, then "N passed, M failed".
#
# A program built for another architecture runs under qemu's user mode; with
# --reference, its faces at fixed times must also match, pixel for pixel,
# those of the reference program (the host's build of the same sources).
#
# Usage: run_e2e.sh [--reference <clock>] [--only <case>] <clock> <clock_observer>
#                   <window/MainIcon.txt> <screenshot dir>
# --only runs the one case, by the name of its function without "case_"
# (before_first_tick).
# Needs: Xvfb (xvfb), openbox, xprop (x11-utils), libfaketime, xrdb (x11-xserver-utils),
# xdotool and, for the PNG screenshots, convert (imagemagick); for an arm64
# program qemu-user and libfaketime:arm64.
set -euo pipefail

HERE=$(dirname "$(realpath "$0")")
source "$HERE/../lib/script.sh"
REFERENCE="" ONLY=""
while [[ ${1:-} == --reference || ${1:-} == --only ]]; do
    if [[ $1 == --reference ]]; then REFERENCE=$(realpath "$2"); else ONLY=$2; fi
    shift 2
done
take_arguments CLOCK OBSERVE ICON_ART SHOTS= -- "$@"
mkdir -p "$SHOTS"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-e2e.XXXXXX")

# The screen and the window as the form defines them at 96 pixels per inch.
SCREEN_W=1024 SCREEN_H=768
CLIENT_W=138 CLIENT_H=136
source "$HERE/../lib/driver.sh"

# --- Cases ---

case_window() {
    start_clock "${RUN_CLOCK[@]}" && find_clock || return 1
    read_props "$WIN"
    expect_title_and_size
    expect_frame_centred
    expect_word "_NET_WM_STATE" "$(prop _NET_WM_STATE)" _NET_WM_STATE_ABOVE yes
}

case_fixed_size() {
    start_clock "${RUN_CLOCK[@]}" && find_clock || return 1
    read_props "$WIN"
    expect_fixed_size
}

case_icon() {
    start_clock "${RUN_CLOCK[@]}" && find_clock || return 1
    read_props "$WIN"
    expect_word "_NET_WM_ICON sizes" "$(prop _NET_WM_ICON)" 32x32 yes
    expect_icon "$WIN"
}

# The program's time stands still from its start, which holds its first
# tick back however slowly it starts: its first paint, looked at then, must
# show black and the label and nothing of the face. The time then moves on
# by the timer's interval, and the first tick draws the face.
case_before_first_tick() {
    local status=0 p="$WORK/before-first-tick.ppm"
    if ! held_time_holds_timers; then
        # A first tick of its own time could come before the first paint.
        echo "  lacks libfaketime's hold of CLOCK_MONOTONIC on $(program_multiarch "$CLOCK"): the native build's run checks the case"
        LACKING="libfaketime holds no timer of $(program_multiarch "$CLOCK")"
        return 0
    fi
    start_clock_held "$CLOCK" && find_clock || return 1
    "$OBSERVE" wait-picture "$WIN" first-paint "$p" 30000 || status=$?
    [[ ! -s $p ]] || save_png "$p" before-first-tick
    if ((status != 0)); then
        if [[ -s $p ]] && (($(count "$p" 0 0 "$CLIENT_W" "$CLIENT_H" "$GREEN") > 0)); then
            bad "the face was drawn while the first tick was held back"
        else
            bad "no picture of black with the label within 30 s"
        fi
        return 1
    fi
    expect_blank_with_label "$p"
    move_held_time 10:10:31
    if snapshot_when face first-tick 30000; then
        ok "the first tick drew the face once the time had moved on by the interval"
    else
        bad "no face within 30 s of the time moving on by the interval"
    fi
}

# Starts the clock (or another program) with its time frozen at <hh:mm:ss>
# and takes the picture of its face, once a tick has drawn it whole, as
# [<prefix>]face-<hh-mm-ss>.
snapshot_face_at() { # <hh:mm:ss> [<program> <prefix>]
    local name="${3:-}face-${1//:/-}"
    start_clock_at "$1" "${2:-$CLOCK}" && find_clock || return 1
    snapshot_when painted-face "$name" 30000 || {
        bad "no face drawn within 30 s"
        return 1
    }
}

case_face_10_10_30() {
    snapshot_face_at 10:10:30 || return 1
    expect_face "$WORK/face-10-10-30.ppm" 10:10:30 x11
}

case_face_03_00_00() {
    snapshot_face_at 03:00:00 || return 1
    expect_face "$WORK/face-03-00-00.ppm" 03:00:00 x11
}

# The same face as the reference program's at the same times, at midnight's
# edge and in every quarter of the dial.
case_same_pixels_as_reference() {
    local time p r differ
    for time in 10:10:30 03:00:00 23:59:59 07:41:52 16:22:17; do
        p="$WORK/face-${time//:/-}.ppm" r="$WORK/reference-face-${time//:/-}.ppm"
        snapshot_face_at "$time" || return 1
        stop_clock
        snapshot_face_at "$time" "$REFERENCE" reference- || return 1
        stop_clock
        differ=$(cmp -l "$p" "$r" | wc -l) || true
        if cmp -s "$p" "$r"; then
            ok "$time: the same pixels as the reference"
        else
            bad "$time: $differ bytes differ from the reference's picture (see $SHOTS)"
        fi
    done
}

case_minimise_restore() {
    start_clock "${RUN_CLOCK[@]}" && find_clock && expect_minimise_restore
}

case_close() {
    start_clock "${RUN_CLOCK[@]}" && find_clock && expect_close_exit_0 close WM_DELETE_WINDOW 1000
}

# Another client destroys the window, as xdotool windowclose does, after a
# tick has drawn on it: the program ends at once, says so in one line and
# nothing else, with exit code 1.
case_destroyed() {
    local started
    start_clock "${RUN_CLOCK[@]}" && find_clock || return 1
    wait_face 30000 || bad "no face before the window was destroyed"
    started=$(now_ms)
    xdotool windowclose "$WIN"
    WIN=""
    wait_exit 1000 || {
        bad "still running 1 s after its window was destroyed"
        return 1
    }
    ok "ended $(($(now_ms) - started)) ms after its window was destroyed"
    expect_eq "exit code" "$CLOCK_RC" 1
    expect_eq "standard error" "$(cat "$WORK/clock.err")" \
        'clock: the window "Clock" was destroyed by another program'
}

expect_no_display_failure() { # <what> <expected message> <env arguments...>
    local what=$1 message=$2 rc=0
    shift 2
    env "$@" timeout 10 "${RUN_CLOCK[@]}" >"$WORK/nodisplay.out" 2>"$WORK/nodisplay.err" || rc=$?
    expect_eq "exit code with $what" "$rc" 1
    expect_eq "standard error with $what" "$(cat "$WORK/nodisplay.err")" "$message"
}

case_no_display() {
    expect_no_display_failure "DISPLAY unset" \
        "clock: cannot open the X display: DISPLAY is not set" -u DISPLAY
    if [[ -e /tmp/.X999-lock || -e /tmp/.X11-unix/X999 ]]; then
        bad "display :999 is in use on this machine"
    else
        expect_no_display_failure "DISPLAY=:999 and no server" \
            'clock: cannot open the X display ":999" (is an X server running and DISPLAY set?)' \
            DISPLAY=:999
        expect_no_display_failure "DISPLAY holding a newline and an escape sequence" \
            'clock: cannot open the X display ":999\n\x1b[31m" (is an X server running and DISPLAY set?)' \
            DISPLAY=$':999\n\e[31m'
    fi
}

case_dpi_120() {
    local rc=0
    echo 'Xft.dpi: 120' | xrdb -nocpp -merge
    dpi_120_checks || rc=$?
    xrdb -nocpp -remove
    return "$rc"
}

dpi_120_checks() {
    start_clock "${RUN_CLOCK[@]}" && find_clock || return 1
    read_props "$WIN"
    expect_scaled_size "Xft.dpi 120"
    snapshot_when face dpi-120 30000 || bad "no face drawn within 30 s"
}

# --- Settings and displays from outside ---

# The face at 10:10:30 with the usual settings on the usual server, which
# the cases below compare theirs with.
STANDARD_FACE=$WORK/standard-face-10-10-30.ppm
standard_face() {
    [[ -s $STANDARD_FACE ]] && return 0
    snapshot_face_at 10:10:30 "$CLOCK" standard- || return 1
    stop_clock
}

# Resolutions that are no number or overflow the scaling, and one that
# carries a terminal sequence (Xrm makes a newline of its "\n"): the window
# and the face at 96 pixels per inch, and one line on standard error that
# names the value, its control characters escaped.
case_dpi_unusable() {
    local row value echoed rc=0
    standard_face || return 1
    for row in "2147483648|2147483648" "nan|nan" $'96\e[2J\\n|96\\x1b[2J\\n'; do
        IFS='|' read -r value echoed <<<"$row"
        printf 'Xft.dpi: %s\n' "$value" | xrdb -nocpp -merge
        dpi_unusable_checks "$echoed" || rc=1
        stop_clock
        xrdb -nocpp -remove
    done
    return "$rc"
}

dpi_unusable_checks() { # <the value as echoed>
    start_clock_at 10:10:30 "$CLOCK" && find_clock || return 1
    read_props "$WIN"
    expect_eq "client size at Xft.dpi \"$1\"" "$(prop CLIENT_SIZE)" "${CLIENT_W}x${CLIENT_H}"
    face_after_ticks dpi-unusable || return 1
    expect_standard_face "$WORK/dpi-unusable.ppm" "$STANDARD_FACE" 0 "Xft.dpi \"$1\""
    expect_close_exit_0 close WM_DELETE_WINDOW 2000 \
        "clock: Xft.dpi \"$1\" is no resolution from 1 to 9600 pixels per inch; using 96"
}

# No font at all (fontconfig with a configuration that names none): the
# window at its size, the dial and the hands as always, no numerals and no
# label, and one line that names the font that the form asks for.
case_no_font() {
    standard_face || return 1
    echo '<?xml version="1.0"?><fontconfig/>' >"$WORK/no-fonts.conf"
    start_clock_at 10:10:30 "$CLOCK" FONTCONFIG_FILE="$WORK/no-fonts.conf" && find_clock || return 1
    read_props "$WIN"
    expect_eq "client size without fonts" "$(prop CLIENT_SIZE)" "${CLIENT_W}x${CLIENT_H}"
    face_after_ticks no-font || return 1
    expect_standard_face "$WORK/no-font.ppm" "$STANDARD_FACE" 0 "no font" without-text
    expect_close_exit_0 close WM_DELETE_WINDOW 2000 \
        'clock: no font found for "MS Sans Serif" (as "Liberation Sans"); its text is not drawn'
}

# The displays that users have beside depth 24 with every extension, each
# an Xvfb of its own without a window manager: name, Xvfb's arguments, and
# how far the text's shades may lie from the standard face's as the display
# shows those colours. At depth 8 Render blends the text into the colours
# of the server's colour cube, four levels a channel 85 apart; at depth 30
# it blends at 10 bits a channel, which rounds a shade to its neighbour.
# Without Render, Xft blends the text itself, as Render does.
DISPLAY_ROWS=(
    "depth 8 (PseudoColor)|-screen 0 ${SCREEN_W}x${SCREEN_H}x8|48"
    "depth 15|-screen 0 ${SCREEN_W}x${SCREEN_H}x15|0"
    "depth 16|-screen 0 ${SCREEN_W}x${SCREEN_H}x16|0"
    "depth 30|-screen 0 ${SCREEN_W}x${SCREEN_H}x30|1"
    "no RandR|-screen 0 ${SCREEN_W}x${SCREEN_H}x24 -extension RANDR|0"
    "no Render|-screen 0 ${SCREEN_W}x${SCREEN_H}x24 -extension RENDER|0"
    "no MIT-SHM|-screen 0 ${SCREEN_W}x${SCREEN_H}x24 -extension MIT-SHM|0"
)
ROW_XVFB_PID=""
driver_cleanup() { stop_server "$ROW_XVFB_PID"; }

case_displays() {
    local row name arguments tolerance usual=$DISPLAY rc=0
    standard_face || return 1
    for row in "${DISPLAY_ROWS[@]}"; do
        IFS='|' read -r name arguments tolerance <<<"$row"
        echo "  $name: Xvfb $arguments"
        # shellcheck disable=SC2086 # the arguments are words
        display_row_checks "$name" "$tolerance" $arguments || rc=1
        stop_clock
        stop_server "$ROW_XVFB_PID"
        ROW_XVFB_PID=""
        export DISPLAY=$usual
    done
    return "$rc"
}

display_row_checks() { # <name> <tolerance> <Xvfb arguments...>
    local name=$1 tolerance=$2 picture
    shift 2
    picture=display-${name//[^a-zA-Z0-9]/-}
    start_display_server "$WORK" xvfb-row Xvfb "$@" -nolisten tcp -noreset || {
        ROW_XVFB_PID=$SERVER_PID
        bad "$name: Xvfb did not start"
        return 1
    }
    ROW_XVFB_PID=$SERVER_PID
    export DISPLAY=":$SERVER_NUMBER"
    start_clock_at 10:10:30 "$CLOCK" && find_clock || return 1
    read_props "$WIN"
    expect_eq "$name: client size" "$(prop CLIENT_SIZE)" "${CLIENT_W}x${CLIENT_H}"
    face_after_ticks "$picture" || return 1
    expect_standard_face "$WORK/$picture.ppm" "$STANDARD_FACE" "$tolerance" "$name"
    expect_close_exit_0 close WM_DELETE_WINDOW 2000
}

case_server_killed() {
    start_clock "${RUN_CLOCK[@]}" && find_clock || return 1
    local killed=$XVFB_PID lock=/tmp/.X$DISPLAY_NUMBER-lock
    signal_child KILL "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
    # A killed server leaves its lock and socket behind. Once it has gone,
    # a server starting at the same moment may take its number: its lock
    # and socket stay, or clients of that number would reach the wrong
    # server or none.
    if [[ $(tr -d ' \n' <"$lock" 2>/dev/null) == "$killed" ]]; then
        rm -f "$lock" "/tmp/.X11-unix/X$DISPLAY_NUMBER"
    fi
    wait_exit 3000 || {
        bad "still running 3 s after the X server died"
        return 1
    }
    if ((CLOCK_RC != 0)); then ok "exit code $CLOCK_RC"; else bad "exit code 0 after losing the server"; fi
    if grep -q '^clock:' "$WORK/clock.err"; then
        ok "message: $(grep -m 1 '^clock:' "$WORK/clock.err")"
    else
        bad "no line starting with \"clock:\" on standard error: '$(head -c 300 "$WORK/clock.err")'"
    fi
}

# --- Main ---

RAN=""
e2e_case() { # <name> <function>
    [[ -z $ONLY || $2 == "case_$ONLY" ]] || return 0
    RAN=yes
    run_case "$@"
}

require Xvfb xvfb
require openbox openbox
require xprop x11-utils
require xrdb x11-xserver-utils
require xdotool xdotool
for program in "$CLOCK" ${REFERENCE:+"$REFERENCE"}; do
    [[ -x $program ]] || {
        echo "run_e2e.sh: no program at $program" >&2
        exit 1
    }
done
program_command "$CLOCK" || {
    echo "run_e2e.sh: $CLOCK is no program of an architecture known here" >&2
    exit 1
}
RUN_CLOCK=("${PROGRAM_COMMAND[@]}")
[[ ${RUN_CLOCK[0]} != qemu-* ]] || require "${RUN_CLOCK[0]}" qemu-user
start_x || {
    failed=$((failed + 1))
    exit 1
}
e2e_case "window: title, size, centred, above" case_window
e2e_case "window: fixed size, no maximise" case_fixed_size
e2e_case "icon: MAINICON in _NET_WM_ICON" case_icon
e2e_case "before the first tick: black and the label" case_before_first_tick
e2e_case "face at 10:10:30" case_face_10_10_30
e2e_case "face at 03:00:00" case_face_03_00_00
[[ -z $REFERENCE ]] || e2e_case "faces pixel for pixel as the reference's" case_same_pixels_as_reference
e2e_case "minimise and restore" case_minimise_restore
e2e_case "close: exit code 0" case_close
e2e_case "destroyed by another program: exit code 1 and one line" case_destroyed
e2e_case "no display: exit code 1 and a message" case_no_display
e2e_case "Xft.dpi 120: scaled window" case_dpi_120
e2e_case "Xft.dpi unusable: the default resolution and one line" case_dpi_unusable
e2e_case "no font at all: the face without text and one line" case_no_font
e2e_case "depths 8, 15, 16, 30, no RandR, Render or MIT-SHM: the standard face" case_displays
e2e_case "X server killed: the program ends" case_server_killed
[[ -n $RAN ]] || bad "no case named $ONLY"
echo "screenshots in $SHOTS"
