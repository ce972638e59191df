#!/usr/bin/env bash
# The Windows build under Wine: the backend's tests and the program itself in
# a private Xvfb with openbox, looked at from outside through clock_inspector
# (tests/e2e). One line per case, then "N passed, M failed".
#
# Usage: run_wine.sh --clock Clock.exe --backend win32_backend_tests.exe
#                    --start StartWithShow.exe --inspector clock_inspector
#                    --art window/MainIcon.txt --shots <dir> [--unit unit_tests.exe]
# Needs: wine, wine64, fonts-wine, xvfb, openbox, xdotool, libfaketime and,
# for the PNG screenshots, imagemagick.
set -euo pipefail

HERE=$(dirname "$(realpath "$0")")
CLOCK="" BACKEND_TESTS="" START="" INSPECT="" ICON_ART="" SHOTS="" UNIT_TESTS=""
while (($# > 0)); do
    case $1 in
    --clock) CLOCK=$(realpath "$2") ;;
    --backend) BACKEND_TESTS=$(realpath "$2") ;;
    --start) START=$(realpath "$2") ;;
    --inspector) INSPECT=$(realpath "$2") ;;
    --art) ICON_ART=$(realpath "$2") ;;
    --shots) SHOTS=$2 ;;
    --unit) UNIT_TESTS=$(realpath "$2") ;;
    *)
        echo "run_wine.sh: unknown argument $1" >&2
        exit 2
        ;;
    esac
    shift 2
done
[[ -n $CLOCK && -n $BACKEND_TESTS && -n $START && -n $INSPECT && -n $ICON_ART && -n $SHOTS ]] || {
    sed -n '6,9p' "$0" >&2
    exit 2
}

# A prefix apart from the one that ctest's unit tests share, since this run
# ends its Wine server at the end.
export CLOCK_WINEPREFIX=${CLOCK_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/clock/wineprefix-x11}
source "$HERE/wine-env.sh"

mkdir -p "$SHOTS"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-wine.XXXXXX")
SCREEN_W=1024 SCREEN_H=768
# The client area at 96 pixels per inch with Wine's bitmap "MS Sans Serif".
CLIENT_W=138 CLIENT_H=136
GREY="128 128 128" BLACK="0 0 0" SILVER="192 192 192" AQUA="0 255 255"
BLUE="0 0 255" RED="255 0 0" GREEN="0 128 0"

passed=0 failed=0 faults=0 CASE=""
XVFB_PID="" WM_PID="" CLOCK_PID="" CLOCK_RC="" APP="" WIN="" PROPS=""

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
    [[ -n $WINESERVER ]] && "$WINESERVER" -k 2>/dev/null || true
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
        echo "run_wine.sh: $1 is missing: apt-get install $2" >&2
        failed=$((failed + 1))
        exit 1
    }
}

# --- The X server and the window manager ---

free_display() {
    local n
    for n in $(seq 300 499); do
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
        export DISPLAY=":$n"
        "$INSPECT" wait-display 5000 && kill -0 "$XVFB_PID" 2>/dev/null && break
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
    done
    [[ -n $XVFB_PID ]] || {
        echo "run_wine.sh: Xvfb did not start:" >&2
        cat "$WORK/xvfb.log" >&2
        return 1
    }
    mkdir -p "$WORK/config/openbox"
    echo '<openbox_menu xmlns="http://openbox.org/3.4/menu"/>' >"$WORK/config/openbox/menu.xml"
    XDG_CONFIG_HOME="$WORK/config" XDG_CONFIG_DIRS="$WORK/config" \
        openbox --config-file "$HERE/../e2e/openbox-rc.xml" --sm-disable >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    "$INSPECT" wait-wm 5000 || {
        echo "run_wine.sh: openbox did not start:" >&2
        cat "$WORK/openbox.log" >&2
        return 1
    }
    echo "Xvfb on $DISPLAY (pid $XVFB_PID), openbox (pid $WM_PID), WINEPREFIX=$WINEPREFIX"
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

start_clock() { # <command...>: how Wine starts it
    "$@" >"$WORK/clock.out" 2>"$WORK/clock.err" &
    CLOCK_PID=$!
    APP="" WIN=""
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
    start_clock env LD_PRELOAD="$lib" FAKETIME="2026-01-01 $1" DONT_FAKE_MONOTONIC=1 TZ=UTC \
        "$WINE" "$CLOCK"
}

# NOTE: Both X clients of the program are titled "Clock": the application
# window, which Wine maps as a 1 x 1 window without frame and which carries
# the taskbar entry, and the clock window, which Wine marks
# _NET_WM_STATE_SKIP_TASKBAR because it is owned. Their sizes tell them apart.
find_windows() { # <timeout-ms> app|both: sets APP and WIN
    local deadline=$(($(now_ms) + $1)) w size
    while :; do
        APP="" WIN=""
        for w in $(xdotool search --name '^Clock$' 2>/dev/null); do
            size=$("$INSPECT" props "$w" 2>/dev/null | sed -n 's/^CLIENT_SIZE=//p')
            if [[ $size == 1x1 ]]; then APP=$w; elif [[ -n $size ]]; then WIN=$w; fi
        done
        [[ -n $APP && ($2 == app || -n $WIN) ]] && return 0
        (($(now_ms) < deadline)) || break
        sleep 0.1
    done
    bad "no X window of the program titled \"Clock\" within $1 ms; it said: $(head -c 300 "$WORK/clock.err")"
    return 1
}

wait_exit() { # <timeout-ms>: sets CLOCK_RC; fails when the program outlives the time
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
    [[ -n $WIN ]] && { "$INSPECT" close "$WIN" >/dev/null 2>&1 || true; }
    wait_exit 3000 || {
        kill -KILL "$CLOCK_PID" 2>/dev/null || true
        wait "$CLOCK_PID" 2>/dev/null || true
        CLOCK_PID=""
    }
}

close_and_expect_exit_0() {
    "$INSPECT" close "$WIN"
    if wait_exit 3000; then
        expect_eq "exit code after WM_DELETE_WINDOW" "$CLOCK_RC" 0
    else
        bad "still running 3 s after WM_DELETE_WINDOW"
    fi
}

read_props() { PROPS=$("$INSPECT" props "$1"); }
prop() { sed -n "s/^$1=//p" <<<"$PROPS"; }

# --- Pictures ---

snapshot() { # <name>: the client area as $WORK/<name>.ppm, and a PNG for people
    "$INSPECT" pixels "$WIN" "$WORK/$1.ppm"
    if command -v convert >/dev/null; then
        convert "$WORK/$1.ppm" -filter point -resize 400% "$SHOTS/$1-x4.png"
    fi
}

count() { # <picture> <x0> <y0> <x1> <y1> "<r> <g> <b>"
    local r g b
    read -r r g b <<<"$6"
    "$INSPECT" count "$1" "$2" "$3" "$4" "$5" "$r" "$g" "$b"
}

expect_pixel() { # <picture> <x> <y> "<r> <g> <b>" <what>
    expect_eq "$5 at ($2, $3)" "$("$INSPECT" pixel "$1" "$2" "$3")" "$4"
}

expect_count() { # <picture> <x0> <y0> <x1> <y1> "<r> <g> <b>" <min> <max> <what>
    local n
    n=$(count "$1" "$2" "$3" "$4" "$5" "$6")
    if ((n >= $7 && n <= $8)); then
        ok "$9: $n pixels of ($6) in ($2, $3)-($4, $5)"
    else
        bad "$9: $n pixels of ($6) in ($2, $3)-($4, $5), expected $7 to $8"
    fi
}

wait_count() { # <x0> <y0> <x1> <y1> "<r> <g> <b>" <timeout-ms>: at least one such pixel
    local r g b
    read -r r g b <<<"$5"
    "$INSPECT" wait-count "$WIN" "$1" "$2" "$3" "$4" "$r" "$g" "$b" 1 "$6" >/dev/null
}

# The first grey pixel of the dial's outline at the top: the face is there.
wait_face() { wait_count 69 5 70 10 "$GREY" "$1"; }
wait_label() { wait_count 96 120 "$CLIENT_W" "$CLIENT_H" "$AQUA" "$1"; }

# The icon art as rows of ARGB words, as the inspector prints _NET_WM_ICON.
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

# --- Cases ---

case_unit_tests() {
    "$WINE" "$UNIT_TESTS" --gtest_brief=1 >"$WORK/unit.log" 2>&1 || {
        tail -n 30 "$WORK/unit.log"
        bad "unit_tests.exe failed under Wine"
        return 1
    }
    ok "$(grep -E '^\[  PASSED  \]' "$WORK/unit.log" || echo "unit_tests.exe passed")"
}

case_backend_tests() {
    "$WINE" "$BACKEND_TESTS" >"$WORK/backend.log" 2>&1 || {
        grep -E '^\[  FAILED  \]|Failure|error' "$WORK/backend.log" | head -n 40
        bad "win32_backend_tests.exe failed under Wine"
        return 1
    }
    ok "$(grep -E '^\[  PASSED  \]' "$WORK/backend.log")"
}

case_window() {
    local l r t b x y outer_w outer_h left top actions action
    start_clock "$WINE" "$CLOCK" && find_windows 8000 both || return 1
    read_props "$WIN"
    expect_eq "WM_NAME" "$(prop WM_NAME)" "Clock"
    expect_eq "client size" "$(prop CLIENT_SIZE)" "${CLIENT_W}x${CLIENT_H}"
    expect_word "_NET_WM_STATE" "$(prop _NET_WM_STATE)" _NET_WM_STATE_ABOVE yes
    expect_word "_NET_WM_STATE" "$(prop _NET_WM_STATE)" _NET_WM_STATE_SKIP_TASKBAR yes
    expect_eq "minimum size" "$(prop MIN_SIZE)" "${CLIENT_W}x${CLIENT_H}"
    expect_eq "maximum size" "$(prop MAX_SIZE)" "${CLIENT_W}x${CLIENT_H}"
    actions=$(prop _NET_WM_ALLOWED_ACTIONS)
    for action in RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
        expect_word "_NET_WM_ALLOWED_ACTIONS" "$actions" "_NET_WM_ACTION_$action" no
    done
    for action in MOVE MINIMIZE CLOSE; do
        expect_word "_NET_WM_ALLOWED_ACTIONS" "$actions" "_NET_WM_ACTION_$action" yes
    done
    # Wine places the window by the frame of Windows' metrics, which may
    # differ from openbox's by a pixel or two.
    read -r l r t b <<<"$(prop _NET_FRAME_EXTENTS)" || true
    IFS=, read -r x y <<<"$(prop CLIENT_POSITION)"
    outer_w=$((CLIENT_W + ${l:-0} + ${r:-0})) outer_h=$((CLIENT_H + ${t:-0} + ${b:-0}))
    left=$(((SCREEN_W - outer_w) / 2)) top=$(((SCREEN_H - outer_h) / 2))
    x=$((x - ${l:-0})) y=$((y - ${t:-0}))
    if (((x - left) ** 2 <= 16 && (y - top) ** 2 <= 16)); then
        ok "frame's top-left corner $x,$y, centred at $left,$top"
    else
        bad "frame's top-left corner $x,$y, not centred at $left,$top"
    fi
    close_and_expect_exit_0
}

case_taskbar_entry_and_icon() {
    start_clock "$WINE" "$CLOCK" && find_windows 8000 both || return 1
    read_props "$APP"
    expect_eq "application window's WM_NAME" "$(prop WM_NAME)" "Clock"
    expect_word "application window's _NET_WM_STATE" "$(prop _NET_WM_STATE)" \
        _NET_WM_STATE_SKIP_TASKBAR no
    "$INSPECT" icon "$APP" "$WORK/icon.pam" >"$WORK/icon.argb" || {
        bad "no 32 x 32 image in _NET_WM_ICON of the application window"
        return 1
    }
    if diff <(art_as_argb) "$WORK/icon.argb" >"$WORK/icon.diff"; then
        ok "the icon is window/MainIcon.txt, pixel for pixel"
    else
        bad "the icon differs from window/MainIcon.txt: $(head -c 400 "$WORK/icon.diff")"
    fi
    read_props "$WIN"
    expect_word "clock window's _NET_WM_ICON" "$(prop _NET_WM_ICON)" 32x32 yes
    close_and_expect_exit_0
}

case_before_first_tick() {
    local above beside
    start_clock "$WINE" "$CLOCK" && find_windows 8000 both || return 1
    wait_label 900 || bad "no aqua label after the window mapped"
    snapshot wine-before-first-tick
    above=$(count "$WORK/wine-before-first-tick.ppm" 0 0 "$CLIENT_W" 120 "$BLACK")
    beside=$(count "$WORK/wine-before-first-tick.ppm" 0 120 96 "$CLIENT_H" "$BLACK")
    expect_eq "black pixels outside the label" "$((above + beside))" \
        "$((CLIENT_W * 120 + 96 * (CLIENT_H - 120)))"
    expect_count "$WORK/wine-before-first-tick.ppm" 96 120 "$CLIENT_W" "$CLIENT_H" "$AQUA" 10 10000 \
        "the label \"Q.Zel\" in aqua"
    wait_face 2500 && ok "the face came with the first tick" || bad "no face within 2.5 s"
}

case_face_10_10_30() {
    local p="$WORK/wine-face-10-10-30.ppm"
    start_clock_at 10:10:30 && find_windows 8000 both || return 1
    wait_face 3000 || {
        bad "no face within 3 s"
        return 1
    }
    sleep 0.2
    snapshot wine-face-10-10-30
    expect_pixel "$p" 60 61 "$BLUE" "hour hand, 1/2"
    expect_pixel "$p" 55 58 "$BLUE" "hour hand, 3/4"
    expect_pixel "$p" 89 58 "$RED" "minute hand, 1/2"
    expect_pixel "$p" 99 53 "$RED" "minute hand, 3/4"
    expect_pixel "$p" 69 95 "$GREEN" "second hand, 1/2"
    expect_pixel "$p" 69 121 "$GREEN" "second hand, last pixel"
    expect_eq "second hand's end point (69, 122), left out" \
        "$([[ $("$INSPECT" pixel "$p" 69 122) == "$GREEN" ]] && echo green || echo other)" other
    expect_count "$p" 69 6 70 9 "$GREY" 1 3 "dial outline at the top"
    expect_count "$p" 61 17 75 30 "$SILVER" 4 182 "numeral 12"
    expect_count "$p" 113 64 127 77 "$SILVER" 4 182 "numeral 3"
    expect_pixel "$p" 3 3 "$BLACK" "background outside the dial"
    expect_pixel "$p" 45 80 "$BLACK" "dial inside"
}

# The minimise button minimises the application: the clock window goes, the
# application window stays as an iconified X client; activating it, as a
# taskbar does, brings the clock window back.
case_minimise_restore() {
    start_clock "$WINE" "$CLOCK" && find_windows 8000 both || return 1
    wait_face 2500 || bad "no face within 2.5 s"
    "$INSPECT" iconify "$WIN"
    "$INSPECT" wait-unmapped "$WIN" 3000 && ok "the clock window is unmapped" ||
        bad "the clock window is still mapped"
    read_props "$APP"
    expect_eq "application window's WM_STATE" "$(prop WM_STATE)" Iconic
    "$INSPECT" activate "$APP"
    "$INSPECT" wait-mapped "$WIN" 3000 && ok "the clock window is back" ||
        bad "the clock window did not come back"
    wait_label 1000 && ok "the label is painted again" || bad "no label after the restore"
    wait_face 2500 && ok "the face returns with a tick" || bad "no face after the restore"
    close_and_expect_exit_0
}

case_started_minimised() {
    start_clock "$WINE" "$START" 7 "$CLOCK" && find_windows 8000 app || return 1
    sleep 0.5
    read_props "$APP"
    expect_eq "application window's WM_STATE with SW_SHOWMINNOACTIVE" "$(prop WM_STATE)" Iconic
    [[ -z $WIN ]] && ok "no clock window mapped" || {
        "$INSPECT" wait-unmapped "$WIN" 100 && ok "no clock window mapped" ||
            bad "the clock window is mapped"
    }
    "$INSPECT" activate "$APP"
    find_windows 3000 both || return 1
    "$INSPECT" wait-mapped "$WIN" 3000 && ok "restoring the application shows the clock window" ||
        bad "the clock window did not follow the restored application"
    wait_face 2500 && ok "the face comes at the next tick" || bad "no face after the restore"
    close_and_expect_exit_0
}

# NOTE: openbox does not maximise a window that offers no maximise function,
# and Wine offers none without a maximise box: the state is set, the size
# stays. Windows itself maximises such a window.
case_start_max() {
    start_clock "$WINE" start /wait /max /unix "$CLOCK" && find_windows 8000 both || return 1
    sleep 0.5
    read_props "$WIN"
    expect_word "_NET_WM_STATE after start /max" "$(prop _NET_WM_STATE)" _NET_WM_STATE_MAXIMIZED_VERT yes
    expect_word "_NET_WM_STATE after start /max" "$(prop _NET_WM_STATE)" _NET_WM_STATE_MAXIMIZED_HORZ yes
    ok "client size under openbox: $(prop CLIENT_SIZE)"
    close_and_expect_exit_0
}

# Wine's "start /min" passes SW_SHOWMINIMIZED, which is no start-up command
# of the program: it opens as usual.
case_start_min() {
    start_clock "$WINE" start /wait /min /unix "$CLOCK" && find_windows 8000 both || return 1
    read_props "$WIN"
    expect_eq "clock window's WM_STATE after start /min" "$(prop WM_STATE)" Normal
    close_and_expect_exit_0
}

require Xvfb xvfb
require openbox openbox
require xdotool xdotool
prepare_wine_prefix
# A server of our own before any run under libfaketime.
"$WINESERVER" -p
start_x
[[ -n $UNIT_TESTS ]] && run_case "unit tests under Wine" case_unit_tests
run_case "backend tests under Wine in Xvfb" case_backend_tests
run_case "window: title, size, place, on top, fixed" case_window
run_case "taskbar entry and icon" case_taskbar_entry_and_icon
run_case "before the first tick: black with the label" case_before_first_tick
run_case "face at 10:10:30 (libfaketime through Wine)" case_face_10_10_30
run_case "minimise and restore" case_minimise_restore
run_case "started with SW_SHOWMINNOACTIVE" case_started_minimised
run_case "wine start /max" case_start_max
run_case "wine start /min" case_start_min
