#!/usr/bin/env bash
# End-to-end tests of the clock: the built program is started as a user
# starts it, in a private Xvfb with openbox, and looked at from outside
# through clock_inspector. One line per case, then "N passed, M failed".
#
# Usage: run_e2e.sh <clock> <clock_inspector> <window/MainIcon.txt> <screenshot dir>
# Needs: Xvfb (xvfb), openbox, libfaketime, xrdb (x11-xserver-utils) and,
# for the PNG screenshots, convert (imagemagick).
set -euo pipefail

if (($# != 4)); then
    echo "usage: $0 <clock> <clock_inspector> <MainIcon.txt> <screenshot dir>" >&2
    exit 2
fi
CLOCK=$(realpath "$1")
INSPECT=$(realpath "$2")
ICON_ART=$(realpath "$3")
SHOTS=$4
HERE=$(dirname "$(realpath "$0")")
mkdir -p "$SHOTS"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-e2e.XXXXXX")

# The screen and the window as the form defines them at 96 pixels per inch.
SCREEN_W=1024 SCREEN_H=768
CLIENT_W=138 CLIENT_H=136
# The face's colours as red, green, blue.
GREY="128 128 128" BLACK="0 0 0" SILVER="192 192 192" AQUA="0 255 255"
BLUE="0 0 255" RED="255 0 0" GREEN="0 128 0"

passed=0 failed=0 faults=0 CASE=""
XVFB_PID="" DISPLAY_NUMBER="" WM_PID="" CLOCK_PID="" WIN="" CLOCK_RC=""

# --- Bookkeeping ---

ok() { echo "  ok    $*"; }
bad() {
    echo "  FAIL  $*"
    faults=$((faults + 1))
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

expect_eq() { # <what> <actual> <expected>
    if [[ $2 == "$3" ]]; then ok "$1: $2"; else bad "$1: '$2', expected '$3'"; fi
}

expect_word() { # <what> <list> <word> yes|no
    local found=no
    [[ " $2 " == *" $3 "* ]] && found=yes
    if [[ $found == "$4" ]]; then
        ok "$1 $([[ $4 == yes ]] && echo has || echo lacks) $3"
    else
        bad "$1 $([[ $4 == yes ]] && echo lacks || echo has) $3: '$2'"
    fi
}

run_case() { # <name> <function>
    CASE=$1 faults=0
    echo "--- $1"
    "$2" || { ((faults > 0)) || bad "the case ended early"; }
    stop_clock
    if ((faults == 0)); then
        passed=$((passed + 1))
        echo "PASS  $1"
    else
        failed=$((failed + 1))
        echo "FAIL  $1"
    fi
    CASE=""
}

finish() {
    local status=$?
    trap - EXIT
    if [[ -n $CASE ]]; then
        echo "FAIL  $CASE (the driver stopped here, status $status)"
        failed=$((failed + 1))
    fi
    stop_clock
    stop_x
    rm -rf "$WORK"
    echo "$passed passed, $failed failed"
    ((failed == 0 && status == 0)) || exit 1
    exit 0
}
trap finish EXIT
trap 'exit 130' INT TERM

require() { # <program> <package>
    command -v "$1" >/dev/null || {
        echo "run_e2e.sh: $1 is missing: apt-get install $2" >&2
        failed=$((failed + 1))
        exit 1
    }
}

# --- The X server and the window manager ---

free_display() {
    local n
    for n in $(seq 90 299); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || {
            echo "$n"
            return 0
        }
    done
    return 1
}

start_x() {
    local n
    for _ in 1 2 3; do
        n=$(free_display)
        Xvfb ":$n" -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
        XVFB_PID=$!
        DISPLAY_NUMBER=$n
        export DISPLAY=":$n"
        "$INSPECT" wait-display 5000 && kill -0 "$XVFB_PID" 2>/dev/null && break
        # Another server may have taken the number meanwhile: try the next.
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
    done
    [[ -n $XVFB_PID ]] || {
        echo "run_e2e.sh: Xvfb did not start:" >&2
        cat "$WORK/xvfb.log" >&2
        return 1
    }
    mkdir -p "$WORK/config/openbox"
    echo '<openbox_menu xmlns="http://openbox.org/3.4/menu"/>' >"$WORK/config/openbox/menu.xml"
    XDG_CONFIG_HOME="$WORK/config" XDG_CONFIG_DIRS="$WORK/config" \
        openbox --config-file "$HERE/openbox-rc.xml" --sm-disable >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    "$INSPECT" wait-wm 5000 || {
        echo "run_e2e.sh: openbox did not start:" >&2
        cat "$WORK/openbox.log" >&2
        return 1
    }
    echo "Xvfb on $DISPLAY (pid $XVFB_PID), openbox (pid $WM_PID)"
}

stop_x() {
    local pid
    for pid in "$WM_PID" "$XVFB_PID"; do
        [[ -n $pid ]] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    WM_PID="" XVFB_PID=""
}

# --- The program ---

start_clock() { # [NAME=value ...]: the environment of the run
    env "$@" "$CLOCK" >"$WORK/clock.out" 2>"$WORK/clock.err" &
    CLOCK_PID=$!
    WIN=""
}

find_clock() {
    if WIN=$("$INSPECT" find-window Clock 5000); then
        MAPPED_MS=$(now_ms)
        return 0
    fi
    bad "no window titled \"Clock\" within 5 s; the program said: $(head -c 300 "$WORK/clock.err")"
    return 1
}

# Waits for the program to end and sets CLOCK_RC; fails when it outlives the time.
wait_exit() { # <timeout-ms>
    local deadline=$(($(now_ms) + $1))
    while kill -0 "$CLOCK_PID" 2>/dev/null; do
        (($(now_ms) < deadline)) || return 1
        sleep 0.02
    done
    CLOCK_RC=0
    wait "$CLOCK_PID" || CLOCK_RC=$?
    CLOCK_PID=""
}

stop_clock() {
    [[ -n $CLOCK_PID ]] || return 0
    [[ -n $WIN && -n $XVFB_PID ]] && { "$INSPECT" close "$WIN" >/dev/null 2>&1 || true; }
    wait_exit 2000 || {
        kill -KILL "$CLOCK_PID" 2>/dev/null || true
        wait "$CLOCK_PID" 2>/dev/null || true
        CLOCK_PID=""
    }
}

read_props() {
    PROPS=$("$INSPECT" props "$WIN")
}

prop() { sed -n "s/^$1=//p" <<<"$PROPS"; }

# --- Pictures ---

snapshot() { # <name>: saves the client area as $WORK/<name>.ppm and a PNG for people
    "$INSPECT" pixels "$WIN" "$WORK/$1.ppm"
    save_png "$WORK/$1.ppm" "$1"
}

save_png() { # <picture> <name>
    if command -v convert >/dev/null; then
        convert "$1" "$SHOTS/$2.png"
        convert "$1" -filter point -resize 400% "$SHOTS/$2-x4.png"
    else
        cp "$1" "$SHOTS/$2.${1##*.}"
    fi
}

expect_pixel() { # <picture> <x> <y> "<r> <g> <b>" <what>
    expect_eq "$5 at ($2, $3)" "$("$INSPECT" pixel "$1" "$2" "$3")" "$4"
}

expect_not_pixel() { # <picture> <x> <y> "<r> <g> <b>" <what>
    local actual
    actual=$("$INSPECT" pixel "$1" "$2" "$3")
    if [[ $actual != "$4" ]]; then ok "$5 at ($2, $3): $actual"; else bad "$5 at ($2, $3): $actual"; fi
}

count() { # <picture> <x0> <y0> <x1> <y1> "<r> <g> <b>" [shades]: pixels of the colour
    local r g b
    read -r r g b <<<"$6"
    "$INSPECT" "count${7:+-shades}" "$1" "$2" "$3" "$4" "$5" "$r" "$g" "$b"
}

wait_count() { # <x0> <y0> <x1> <y1> "<r> <g> <b>" <timeout-ms>: at least one such pixel
    local r g b
    read -r r g b <<<"$5"
    "$INSPECT" wait-count "$WIN" "$1" "$2" "$3" "$4" "$r" "$g" "$b" 1 "$6" >/dev/null
}

expect_count() { # <picture> <x0> <y0> <x1> <y1> "<r> <g> <b>" <min> <max> <what> [shades]
    local n
    n=$(count "$1" "$2" "$3" "$4" "$5" "$6" "${10:-}")
    if ((n >= $7 && n <= $8)); then
        ok "$9: $n pixels of ($6)${10:+ at any coverage} in ($2, $3)-($4, $5)"
    else
        bad "$9: $n pixels of ($6)${10:+ at any coverage} in ($2, $3)-($4, $5), expected $7 to $8"
    fi
}

# The first grey pixel of the dial's outline at the top: the face is there.
wait_face() { # <timeout-ms>
    wait_count 69 5 70 10 "$GREY" "$1"
}

wait_label() { # <timeout-ms>
    wait_count 96 120 "$CLIENT_W" "$CLIENT_H" "$AQUA" "$1"
}

# Only the repaint's work: black everywhere, the aqua label in its corner.
expect_blank_with_label() { # <picture>
    local above beside black_in_label shades
    above=$(count "$1" 0 0 "$CLIENT_W" 120 "$BLACK")
    beside=$(count "$1" 0 120 96 "$CLIENT_H" "$BLACK")
    expect_eq "black pixels outside the label" "$((above + beside))" "$((CLIENT_W * 120 + 96 * (CLIENT_H - 120)))"
    expect_count "$1" 96 120 "$CLIENT_W" "$CLIENT_H" "$AQUA" 1 10000 "the label's full aqua"
    expect_count "$1" 96 120 "$CLIENT_W" "$CLIENT_H" "$AQUA" 30 10000 "the label \"Q.Zel\"" shades
    black_in_label=$(count "$1" 96 120 "$CLIENT_W" "$CLIENT_H" "$BLACK")
    shades=$(count "$1" 96 120 "$CLIENT_W" "$CLIENT_H" "$AQUA" shades)
    expect_eq "label pixels neither black nor aqua" "$(((CLIENT_W - 96) * (CLIENT_H - 120) - black_in_label - shades))" 0
}

faketime_lib() {
    local lib
    for lib in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
        [[ -e $lib ]] && {
            echo "$lib"
            return 0
        }
    done
    return 1
}

start_clock_at() { # <hh:mm:ss>: the local time frozen there, the timers running
    local lib
    lib=$(faketime_lib) || {
        bad "libfaketime.so.1 not found (apt-get install libfaketime)"
        return 1
    }
    start_clock LD_PRELOAD="$lib" FAKETIME="2026-01-01 $1" DONT_FAKE_MONOTONIC=1 TZ=UTC
}

# --- Cases ---

case_window() {
    local l r t b x y outer_w outer_h left top
    start_clock && find_clock || return 1
    read_props
    expect_eq "WM_NAME" "$(prop WM_NAME)" "Clock"
    expect_eq "_NET_WM_NAME" "$(prop _NET_WM_NAME)" "Clock"
    expect_eq "client size" "$(prop CLIENT_SIZE)" "${CLIENT_W}x${CLIENT_H}"
    read -r l r t b <<<"$(prop _NET_FRAME_EXTENTS)" || true
    [[ -n ${b:-} ]] || {
        bad "no _NET_FRAME_EXTENTS on the window"
        return 1
    }
    IFS=, read -r x y <<<"$(prop CLIENT_POSITION)"
    outer_w=$((CLIENT_W + l + r)) outer_h=$((CLIENT_H + t + b))
    left=$(((SCREEN_W - outer_w) / 2)) top=$(((SCREEN_H - outer_h) / 2))
    ((left >= 0)) || left=0
    ((top >= 0)) || top=0
    expect_eq "frame's top-left corner (frame $l,$r,$t,$b)" "$((x - l)),$((y - t))" "$left,$top"
    expect_word "_NET_WM_STATE" "$(prop _NET_WM_STATE)" _NET_WM_STATE_ABOVE yes
}

case_fixed_size() {
    local actions action
    start_clock && find_clock || return 1
    read_props
    expect_eq "minimum size" "$(prop MIN_SIZE)" "${CLIENT_W}x${CLIENT_H}"
    expect_eq "maximum size" "$(prop MAX_SIZE)" "${CLIENT_W}x${CLIENT_H}"
    actions=$(prop _NET_WM_ALLOWED_ACTIONS)
    for action in RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
        expect_word "_NET_WM_ALLOWED_ACTIONS" "$actions" "_NET_WM_ACTION_$action" no
    done
    for action in MOVE MINIMIZE CLOSE; do
        expect_word "_NET_WM_ALLOWED_ACTIONS" "$actions" "_NET_WM_ACTION_$action" yes
    done
}

# The art as the icon property carries it: rows of ARGB words.
art_as_argb() {
    awk '/^!/ { next }
         { sub(/[ \t\r]+$/, "") }
         $0 == "" { next }
         $0 == "palette" || $0 == "pixels" { section = $0; next }
         section == "palette" {
             value = substr($0, 3)
             colour[substr($0, 1, 1)] = value == "none" ? "00000000" : "FF" toupper(value)
             next
         }
         {
             row = ""
             for (i = 1; i <= length($0); i++)
                 row = row (i > 1 ? " " : "") colour[substr($0, i, 1)]
             print row
         }' "$ICON_ART"
}

case_icon() {
    start_clock && find_clock || return 1
    read_props
    expect_word "_NET_WM_ICON sizes" "$(prop _NET_WM_ICON)" 32x32 yes
    "$INSPECT" icon "$WIN" "$WORK/icon.pam" >"$WORK/icon.argb" || {
        bad "no 32 x 32 image in _NET_WM_ICON"
        return 1
    }
    save_png "$WORK/icon.pam" icon
    if diff <(art_as_argb) "$WORK/icon.argb" >"$WORK/icon.diff"; then
        ok "the icon is window/MainIcon.txt, pixel for pixel"
    else
        bad "the icon differs from window/MainIcon.txt: $(head -c 400 "$WORK/icon.diff")"
    fi
}

case_before_first_tick() {
    local since
    start_clock && find_clock || return 1
    wait_label 900 || bad "no aqua label after the window mapped"
    snapshot before-first-tick
    since=$(($(now_ms) - MAPPED_MS))
    expect_blank_with_label "$WORK/before-first-tick.ppm"
    ok "picture taken ${since} ms after the window mapped"
    if wait_face 2500; then
        ok "the face came with the first tick, $(($(now_ms) - MAPPED_MS)) ms after mapping"
        snapshot first-tick
    else
        bad "no face within 2.5 s of mapping"
    fi
}

# The hand checks sample each hand at half and three quarters of its length,
# where no other hand passes.
case_face_10_10_30() {
    local p="$WORK/face-10-10-30.ppm"
    start_clock_at 10:10:30 && find_clock || return 1
    wait_face 2500 || {
        bad "no face within 2.5 s"
        return 1
    }
    sleep 0.1
    snapshot face-10-10-30
    expect_pixel "$p" 60 61 "$BLUE" "hour hand, 1/2"
    expect_pixel "$p" 55 58 "$BLUE" "hour hand, 3/4"
    expect_pixel "$p" 89 58 "$RED" "minute hand, 1/2"
    expect_pixel "$p" 99 53 "$RED" "minute hand, 3/4"
    expect_pixel "$p" 69 95 "$GREEN" "second hand, 1/2"
    expect_pixel "$p" 69 108 "$GREEN" "second hand, 3/4"
    expect_pixel "$p" 69 121 "$GREEN" "second hand, last pixel"
    expect_not_pixel "$p" 69 122 "$GREEN" "second hand's end point, left out"
    expect_pixel "$p" 69 68 "$GREEN" "centre, under the second hand"
    expect_count "$p" 69 6 70 9 "$GREY" 1 3 "dial outline at the top"
    expect_count "$p" 61 17 75 30 "$SILVER" 4 182 "numeral 12"
    expect_count "$p" 113 64 127 77 "$SILVER" 1 182 "numeral 3"
    expect_count "$p" 113 64 127 77 "$SILVER" 15 182 "numeral 3" shades
    expect_count "$p" 0 0 "$CLIENT_W" "$CLIENT_H" "$SILVER" 12 2000 "numerals"
    expect_pixel "$p" 3 3 "$BLACK" "background outside the dial"
    expect_pixel "$p" 45 80 "$BLACK" "dial inside"
    expect_pixel "$p" 95 85 "$BLACK" "dial inside"
    expect_pixel "$p" 69 40 "$BLACK" "dial inside"
}

case_face_03_00_00() {
    local p="$WORK/face-03-00-00.ppm"
    start_clock_at 03:00:00 && find_clock || return 1
    wait_face 2500 || {
        bad "no face within 2.5 s"
        return 1
    }
    sleep 0.1
    snapshot face-03-00-00
    expect_pixel "$p" 80 68 "$BLUE" "hour hand, 1/2"
    expect_pixel "$p" 86 68 "$BLUE" "hour hand, 3/4"
    # The second hand lies over the middle of the minute hand, both at twelve.
    expect_count "$p" 66 30 73 60 "$RED" 30 90 "minute hand beside the second hand"
    expect_count "$p" 69 30 70 60 "$RED" 0 0 "minute hand under the second hand"
    expect_pixel "$p" 69 40 "$GREEN" "second hand"
    expect_pixel "$p" 69 14 "$GREEN" "second hand, last pixel"
    expect_pixel "$p" 69 13 "$BLACK" "second hand's end point, left out"
    expect_count "$p" 61 17 75 30 "$SILVER" 4 182 "numeral 12, beside the second hand"
    expect_pixel "$p" 45 80 "$BLACK" "dial inside"
}

case_minimise_restore() {
    local since
    start_clock && find_clock || return 1
    wait_face 2500 || bad "no face before minimising"
    # A tick that falls between the restore and the picture draws the face
    # early; then the round is repeated.
    for _ in 1 2 3; do
        "$INSPECT" iconify "$WIN"
        "$INSPECT" wait-unmapped "$WIN" 2000 || {
            bad "the window did not go away when iconified"
            return 1
        }
        read_props
        expect_eq "WM_STATE when minimised" "$(prop WM_STATE)" Iconic
        expect_eq "client size when minimised" "$(prop CLIENT_SIZE)" "${CLIENT_W}x${CLIENT_H}"
        sleep 0.3
        "$INSPECT" activate "$WIN"
        "$INSPECT" wait-mapped "$WIN" 2000 || {
            bad "the window did not come back when activated"
            return 1
        }
        since=$(now_ms)
        wait_label 900 || bad "no aqua label after the restore"
        snapshot restored
        [[ $(count "$WORK/restored.ppm" 69 5 70 10 "$GREY") == 0 ]] && break
        echo "        a tick came before the picture; again"
    done
    expect_blank_with_label "$WORK/restored.ppm"
    if wait_face 1500; then
        ok "the face came back at the next tick, $(($(now_ms) - since)) ms after the restore"
        snapshot after-restore
    else
        bad "no face within 1.5 s of the restore"
    fi
}

case_close() {
    local started
    start_clock && find_clock || return 1
    started=$(now_ms)
    "$INSPECT" close "$WIN"
    wait_exit 1000 || {
        bad "still running 1 s after WM_DELETE_WINDOW"
        return 1
    }
    ok "ended $(($(now_ms) - started)) ms after WM_DELETE_WINDOW"
    expect_eq "exit code" "$CLOCK_RC" 0
    expect_eq "standard error" "$(cat "$WORK/clock.err")" ""
}

expect_no_display_failure() { # <what> <env arguments...>
    local what=$1 rc=0
    shift
    env "$@" timeout 10 "$CLOCK" >"$WORK/nodisplay.out" 2>"$WORK/nodisplay.err" || rc=$?
    expect_eq "exit code with $what" "$rc" 1
    expect_eq "lines on standard error with $what" "$(wc -l <"$WORK/nodisplay.err")" 1
    if [[ $(head -n 1 "$WORK/nodisplay.err") == clock:* ]]; then
        ok "message: $(head -n 1 "$WORK/nodisplay.err")"
    else
        bad "the message does not start with \"clock:\": '$(cat "$WORK/nodisplay.err")'"
    fi
}

case_no_display() {
    expect_no_display_failure "DISPLAY unset" -u DISPLAY
    if [[ -e /tmp/.X999-lock || -e /tmp/.X11-unix/X999 ]]; then
        bad "display :999 is in use on this machine"
    else
        expect_no_display_failure "DISPLAY=:999 and no server" DISPLAY=:999
    fi
}

# MulDiv for positive numbers: the quotient rounded, halves up.
mul_div() { echo $((($1 * $2 * 2 + $3) / ($3 * 2))); }

case_dpi_120() {
    local rc=0
    echo 'Xft.dpi: 120' | xrdb -nocpp -merge
    dpi_120_checks || rc=$?
    xrdb -nocpp -remove
    return "$rc"
}

dpi_120_checks() {
    local w h size height found=""
    start_clock && find_clock || return 1
    read_props
    size=$(prop CLIENT_SIZE)
    w=${size%x*} h=${size#*x}
    if ((w > CLIENT_W && h > CLIENT_H)); then ok "client size at Xft.dpi 120: $size"; else bad "client size at Xft.dpi 120: $size, not larger than ${CLIENT_W}x${CLIENT_H}"; fi
    for height in $(seq 14 60); do
        [[ $(mul_div "$CLIENT_W" "$height" 13) == "$w" && $(mul_div "$CLIENT_H" "$height" 13) == "$h" ]] && found=$height && break
    done
    if [[ -n $found ]]; then ok "$size is MulDiv(138, H, 13) x MulDiv(136, H, 13) with H = $found"; else bad "$size follows from no text height H"; fi
    expect_eq "minimum size" "$(prop MIN_SIZE)" "$size"
    wait_face 2500 && snapshot dpi-120
}

case_server_killed() {
    start_clock && find_clock || return 1
    kill -KILL "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
    # A killed server leaves its lock and socket behind.
    rm -f "/tmp/.X$DISPLAY_NUMBER-lock" "/tmp/.X11-unix/X$DISPLAY_NUMBER"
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

require Xvfb xvfb
require openbox openbox
require xrdb x11-xserver-utils
[[ -x $CLOCK ]] || {
    echo "run_e2e.sh: no program at $CLOCK" >&2
    exit 1
}
start_x || {
    failed=$((failed + 1))
    exit 1
}
run_case "window: title, size, centred, above" case_window
run_case "window: fixed size, no maximise" case_fixed_size
run_case "icon: MAINICON in _NET_WM_ICON" case_icon
run_case "before the first tick: black and the label" case_before_first_tick
run_case "face at 10:10:30" case_face_10_10_30
run_case "face at 03:00:00" case_face_03_00_00
run_case "minimise and restore" case_minimise_restore
run_case "close: exit code 0" case_close
run_case "no display: exit code 1 and a message" case_no_display
run_case "Xft.dpi 120: scaled window" case_dpi_120
run_case "X server killed: the program ends" case_server_killed
echo "screenshots in $SHOTS"
