#!/usr/bin/env bash
# The Windows build under Wine: the backend's tests and the program itself in
# a private Xvfb with openbox, looked at from outside through clock_observer
# (tests/e2e). One line per case, then "N passed, M failed".
#
# Usage: run_wine.sh --clock Clock.exe --backend win32_backend_tests.exe
#                    --start StartWithShow.exe --observer clock_observer
#                    --art window/MainIcon.txt --shots <dir> [--unit unit_tests.exe]
# Needs: wine, wine64, fonts-wine, xvfb, openbox, x11-utils, xdotool, libfaketime and,
# for the PNG screenshots, imagemagick.
set -euo pipefail

HERE=$(dirname "$(realpath "$0")")
source "$HERE/../lib/script.sh"
CLOCK="" BACKEND_TESTS="" START="" OBSERVE="" ICON_ART="" SHOTS="" UNIT_TESTS=""
while (($# > 0)); do
    case $1 in
    --clock) CLOCK=$(realpath "$2") ;;
    --backend) BACKEND_TESTS=$(realpath "$2") ;;
    --start) START=$(realpath "$2") ;;
    --observer) OBSERVE=$(realpath "$2") ;;
    --art) ICON_ART=$(realpath "$2") ;;
    --shots) SHOTS=$2 ;;
    --unit) UNIT_TESTS=$(realpath "$2") ;;
    *)
        echo "run_wine.sh: unknown argument $1" >&2
        usage
        ;;
    esac
    shift 2
done
[[ -n $CLOCK && -n $BACKEND_TESTS && -n $START && -n $OBSERVE && -n $ICON_ART && -n $SHOTS ]] || usage

# A prefix of its own, apart from the one that ctest's unit tests share,
# since this run ends its Wine server at the end.
CLOCK_WINE_PREFIX_NAME=x11
source "$HERE/wine-env.sh"

mkdir -p "$SHOTS"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-wine.XXXXXX")
SCREEN_W=1024 SCREEN_H=768
# The client area at 96 pixels per inch with Wine's bitmap "MS Sans Serif".
CLIENT_W=138 CLIENT_H=136
# Wine is slower to end the program than the Linux build.
CLOCK_STOP_MS=3000
APP=""
source "$HERE/../lib/driver.sh"

# The prefix is this run's own (wine-env.sh).
driver_cleanup() { remove_wine_prefix; }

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

# Wine places the window by the frame of Windows' metrics, which may
# differ from openbox's by a pixel or two.
case_window() {
    start_clock "$WINE" "$CLOCK" && find_wine_windows 30000 both || return 1
    "$OBSERVE" wait-property "$WIN" _NET_WM_ALLOWED_ACTIONS 30000 || true
    read_props "$WIN"
    expect_eq "WM_NAME" "$(prop WM_NAME)" "Clock"
    expect_eq "client size" "$(prop CLIENT_SIZE)" "${CLIENT_W}x${CLIENT_H}"
    expect_word "_NET_WM_STATE" "$(prop _NET_WM_STATE)" _NET_WM_STATE_ABOVE yes
    expect_word "_NET_WM_STATE" "$(prop _NET_WM_STATE)" _NET_WM_STATE_SKIP_TASKBAR yes
    expect_fixed_size
    expect_frame_centred 4
    expect_close_exit_0
}

case_taskbar_entry_and_icon() {
    start_clock "$WINE" "$CLOCK" && find_wine_windows 30000 both || return 1
    read_props "$APP"
    expect_eq "application window's WM_NAME" "$(prop WM_NAME)" "Clock"
    expect_word "application window's _NET_WM_STATE" "$(prop _NET_WM_STATE)" \
        _NET_WM_STATE_SKIP_TASKBAR no
    expect_icon "$APP" "of the application window" || return 1
    read_props "$WIN"
    expect_word "clock window's _NET_WM_ICON" "$(prop _NET_WM_ICON)" 32x32 yes
    expect_close_exit_0
}

case_before_first_tick() {
    local above beside p="$WORK/wine-before-first-tick.ppm"
    start_clock "$WINE" "$CLOCK" && find_wine_windows 30000 both || return 1
    snapshot_when blank wine-before-first-tick 30000 || {
        bad "no picture of black with the label before a tick drew the face"
        return 1
    }
    above=$(count "$p" 0 0 "$CLIENT_W" 120 "$BLACK")
    beside=$(count "$p" 0 120 96 "$CLIENT_H" "$BLACK")
    expect_eq "black pixels outside the label" "$((above + beside))" \
        "$((CLIENT_W * 120 + 96 * (CLIENT_H - 120)))"
    expect_count "$p" 96 120 "$CLIENT_W" "$CLIENT_H" "$AQUA" 10 10000 "the label \"Q.Zel\" in aqua"
    wait_face 2500 && ok "the face came with the first tick" || bad "no face within 2.5 s"
}

case_face_10_10_30() {
    start_clock_at 10:10:30 "$WINE" -- "$CLOCK" && find_wine_windows 30000 both || return 1
    snapshot_when painted-face wine-face-10-10-30 30000 || {
        bad "no face drawn within 30 s"
        return 1
    }
    expect_face "$WORK/wine-face-10-10-30.ppm" 10:10:30 wine
}

# The minimise button minimises the application: the clock window goes, the
# application window stays as an iconified X client; activating it, as a
# taskbar does, brings the clock window back.
case_minimise_restore() {
    start_clock "$WINE" "$CLOCK" && find_wine_windows 30000 both || return 1
    wait_face 2500 || bad "no face within 2.5 s"
    "$OBSERVE" iconify "$WIN"
    "$OBSERVE" wait-unmapped "$WIN" 3000 && ok "the clock window is unmapped" ||
        bad "the clock window is still mapped"
    read_props "$APP"
    expect_eq "application window's WM_STATE" "$(prop WM_STATE)" Iconic
    "$OBSERVE" activate "$APP"
    "$OBSERVE" wait-mapped "$WIN" 3000 && ok "the clock window is back" ||
        bad "the clock window did not come back"
    wait_label 1000 && ok "the label is painted again" || bad "no label after the restore"
    wait_face 2500 && ok "the face returns with a tick" || bad "no face after the restore"
    expect_close_exit_0
}

case_started_minimised() {
    start_clock "$WINE" "$START" 7 "$CLOCK" && find_wine_windows 30000 app || return 1
    "$OBSERVE" wait-wm-state "$APP" Iconic 30000 || true
    read_props "$APP"
    expect_eq "application window's WM_STATE with SW_SHOWMINNOACTIVE" "$(prop WM_STATE)" Iconic
    [[ -z $WIN ]] && ok "no clock window mapped" || {
        "$OBSERVE" wait-unmapped "$WIN" 100 && ok "no clock window mapped" ||
            bad "the clock window is mapped"
    }
    "$OBSERVE" activate "$APP"
    find_wine_windows 30000 both || return 1
    "$OBSERVE" wait-mapped "$WIN" 3000 && ok "restoring the application shows the clock window" ||
        bad "the clock window did not follow the restored application"
    wait_face 2500 && ok "the face comes at the next tick" || bad "no face after the restore"
    expect_close_exit_0
}

# NOTE: openbox does not maximise a window that offers no maximise function,
# and Wine offers none without a maximise box: the state is set, the size
# stays. Windows itself maximises such a window.
case_start_max() {
    start_clock "$WINE" start /wait /max /unix "$CLOCK" && find_wine_windows 30000 both || return 1
    "$OBSERVE" wait-net-state "$WIN" _NET_WM_STATE_MAXIMIZED_HORZ 30000 || true
    "$OBSERVE" wait-net-state "$WIN" _NET_WM_STATE_MAXIMIZED_VERT 30000 || true
    read_props "$WIN"
    expect_word "_NET_WM_STATE after start /max" "$(prop _NET_WM_STATE)" _NET_WM_STATE_MAXIMIZED_VERT yes
    expect_word "_NET_WM_STATE after start /max" "$(prop _NET_WM_STATE)" _NET_WM_STATE_MAXIMIZED_HORZ yes
    ok "client size under openbox: $(prop CLIENT_SIZE)"
    expect_close_exit_0
}

# Wine's "start /min" passes SW_SHOWMINIMIZED, which is no start-up command
# of the program: it opens as usual.
case_start_min() {
    start_clock "$WINE" start /wait /min /unix "$CLOCK" && find_wine_windows 30000 both || return 1
    read_props "$WIN"
    expect_eq "clock window's WM_STATE after start /min" "$(prop WM_STATE)" Normal
    expect_close_exit_0
}

# The prefix's screen resolution (winecfg's setting), for the programs that
# start after it.
set_log_pixels() { # <pixels per inch>
    "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}

# At 150 % scaling: the program is DPI aware (its manifest; the backend
# tests check that), so it is told the real 144 pixels per inch and scales
# itself by its measured text height, as the Linux build does at Xft.dpi 144.
case_log_pixels_144() {
    local rc=0
    set_log_pixels 144 || {
        bad "cannot set LogPixels in the prefix's registry"
        return 1
    }
    log_pixels_144_checks || rc=$?
    set_log_pixels 96
    return "$rc"
}

log_pixels_144_checks() {
    local size
    start_clock "$WINE" "$CLOCK" && find_wine_windows 30000 both || return 1
    read_props "$WIN"
    expect_scaled_size "LogPixels 144"
    size=$(prop CLIENT_SIZE)
    if snapshot_when face wine-log-pixels-144 30000; then
        ok "the face is drawn at $size"
    else
        bad "no face drawn within 30 s"
    fi
    expect_close_exit_0
}

# LogPixels values that no screen has, as the registry keeps them: Wine
# answers 0 with 96 itself and hands 4294967295 to GetDeviceCaps as -1,
# which the program takes for no resolution. Either way the window and the
# face are those at 96 pixels per inch, pixel for pixel, and at most one
# line names what the system said. NOTE: Wine scales its own metrics by
# the same value: from 2147483648 (INT_MIN to GetDeviceCaps) on, and from
# a few thousand pixels per inch (4800), its caption, frame and icon sizes
# break the window around the face (a 1 x 1 client; an icon property too
# large for the X server, which ends Wine's X11 driver with BadLength),
# whatever the program scales by, so no row can show those.
case_log_pixels_unusable() {
    local row value line rc=0
    start_clock_at 10:10:30 "$WINE" -- "$CLOCK" && find_wine_windows 30000 both || return 1
    snapshot_when painted-face wine-standard-face 30000 || {
        bad "no face drawn within 30 s at LogPixels 96"
        return 1
    }
    stop_clock
    for row in "0|" "4294967295|clock: the system's resolution of -1 pixels per inch is none from 1 to 9600; using 96"; do
        IFS='|' read -r value line <<<"$row"
        set_log_pixels "$value" || {
            bad "cannot set LogPixels in the prefix's registry"
            return 1
        }
        log_pixels_unusable_checks "$value" "$line" || rc=1
        stop_clock
    done
    set_log_pixels 96
    return "$rc"
}

log_pixels_unusable_checks() { # <LogPixels> <line on standard error>
    start_clock_at 10:10:30 "$WINE" -- "$CLOCK" && find_wine_windows 30000 both || return 1
    read_props "$WIN"
    expect_eq "client size at LogPixels $1" "$(prop CLIENT_SIZE)" "${CLIENT_W}x${CLIENT_H}"
    face_after_ticks "wine-log-pixels-$1" || return 1
    expect_standard_face "$WORK/wine-log-pixels-$1.ppm" "$WORK/wine-standard-face.ppm" 0 \
        "LogPixels $1"
    expect_close_exit_0 close WM_DELETE_WINDOW "$CLOCK_STOP_MS" "$line"
}

require Xvfb xvfb
require openbox openbox
require xprop x11-utils
require xdotool xdotool
prepare_wine_prefix
# A server of our own before any run under libfaketime.
"$WINESERVER" -p
start_x ", WINEPREFIX=$WINEPREFIX"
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
run_case "LogPixels 144: scaled window" case_log_pixels_144
run_case "LogPixels unusable: the window and the face at 96" case_log_pixels_unusable
