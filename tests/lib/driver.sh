# Sourced by the drivers that run a program and look at it through
# clock_observer: the end-to-end drivers (tests/e2e/run_e2e.sh, run_wm.sh,
# run_monitors.sh), the Wine drivers (tests/wine/run_wine.sh,
# run_installer.sh, run_soak.sh), the reliability drivers
# (tests/reliability/run_valgrind.sh, and through tick_log.sh the others)
# and tests/soak/run_soak.sh.
#
# Provides, beside what tests/lib/x_session.sh (the servers and managers),
# tests/lib/program.sh (qemu, libfaketime) and tests/lib/checks.sh (ok, bad,
# expect_eq, expect_word, run_case, the closing line) do:
#   X            start_x [text for its report line]; DISPLAY and
#                DISPLAY_NUMBER once started; manager_rc <manager>;
#                wait_window_manager
#   the program  start_clock <command...>,
#                start_clock_at <hh:mm:ss> <program> [settings...] [-- arguments...] (the tests'
#                wall clock where CLOCK_WALL_CLOCKS has one for the program,
#                else libfaketime; qemu for a program of another architecture),
#                start_clock_wall <program> <library> <settings...> -- [arguments...]
#                (the tests' wall clock),
#                start_clock_held <program> [arguments...] and
#                move_held_time <hh:mm:ss> (its time standing still;
#                held_time_holds_timers tells whether its timers do too),
#                start_clock_faked <program> <settings...> -- [arguments...],
#                find_clock [<timeout-ms>], find_wine_windows <timeout-ms> app|both,
#                wait_exit <ms>, stop_clock, read_props <window>, prop
#   checks       expect_title_and_size, expect_frame_centred, wait_framed,
#                expect_fixed_size, expect_scaled_size, expect_minimise_restore,
#                expect_close_exit_0
#   pictures     snapshot, snapshot_when, watch_next_tick, picture_of_next_tick,
#                save_png, count, expect_pixel, expect_not_pixel, expect_count,
#                expect_face, face_after_ticks, expect_standard_face,
#                wait_face, wait_label, expect_blank_with_label,
#                expect_icon, and the face's colours
#
# The sourcing script defines before it sources this file:
#   WORK                 its scratch directory (removed at the end)
# and before it calls what needs them:
#   OBSERVE              clock_observer
#   ICON_ART             window/MainIcon.txt
#   SCREEN_W, SCREEN_H   the Xvfb screen
#   CLIENT_W, CLIENT_H   the client area of the clock window
# and may define:
#   SHOTS                where the pictures for people go (none when unset)
#   WINDOW_MANAGER       one of WINDOW_MANAGERS (tests/lib/x_session.sh); openbox
#                        when unset
#   RESULTS              see tests/lib/checks.sh
#   CLOCK_STOP_MS        how long stop_clock waits after the close request (2000)
#   driver_cleanup       a function that the end calls after the program is
#                        stopped and before the X server is, e.g. for the
#                        Wine server
#   case_cleanup         a function that run_case calls after each case's
#                        program is stopped
#
# WIN is the clock window the cases look at; CLOCK_PID and CLOCK_RC are the
# program's process and exit code.

DRIVER=${0##*/}
DRIVER_LIB=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
source "$DRIVER_LIB/x_session.sh"
source "$DRIVER_LIB/program.sh"
source "$DRIVER_LIB/checks.sh"
FACE_PIXELS=$DRIVER_LIB/face-pixels.txt

# The face's colours as red, green, blue.
GREY="128 128 128" BLACK="0 0 0" SILVER="192 192 192" AQUA="0 255 255"
BLUE="0 0 255" RED="255 0 0" GREEN="0 128 0"

CLOCK_PID="" CLOCK_RC="" WIN="" PROPS="" NEXT_TICK_PID=""

case_stop() { stop_clock; }
session_cleanup() {
    [[ -z $NEXT_TICK_PID ]] || signal_child TERM "$NEXT_TICK_PID" || true
    stop_clock
    if declare -F driver_cleanup >/dev/null; then driver_cleanup; fi
    stop_x_session
}

# --- The X server and the window manager ---

start_x() { # [text to add to the line that names the servers]
    local manager=${WINDOW_MANAGER:-openbox}
    start_x_session "$WORK" "${SCREEN_W}x${SCREEN_H}" "$manager" "$(manager_rc "$manager")" || return 1
    echo "Xvfb on $DISPLAY (pid $XVFB_PID), $manager (pid $WM_PID)${1:-}"
}

# The settings file of the manager in these runs: tests/e2e/openbox-rc.xml
# for openbox, none for the others.
manager_rc() { [[ $1 != openbox ]] || echo "$DRIVER_LIB/../e2e/openbox-rc.xml"; } # <manager>

# Returns once the manager handles requests and is done with every window
# that went before (clock_observer wait-wm).
wait_window_manager() { "$OBSERVE" wait-wm 30000; }

# --- The program ---

start_clock() { # <command...>: the program as the run starts it
    "$@" >"$WORK/clock.out" 2>"$WORK/clock.err" &
    CLOCK_PID=$!
    WIN=""
}

# The program runs at the real time when the preload does not take: that
# fails here, not in the pictures. Debian's libfaketime does not reach the
# calls with 64-bit times of a 32-bit program; the tests' wall clock does.
start_clock_at() { # <hh:mm:ss> <program> [settings...] [-- arguments...]: the local time frozen there, the timers running
    local time=$1 program=$2 library settings=()
    shift 2
    while (($#)) && [[ $1 != -- ]]; do
        settings+=("$1")
        shift
    done
    (($# == 0)) || shift
    if library=$(wall_clock_library "$program"); then
        start_clock_wall "$program" "$library" TZ=UTC CLOCK_FAKE_TIME="$(date -u -d "2026-01-01 $time" +%s)" \
            "${settings[@]}" -- "$@"
    else
        start_clock_faked "$program" FAKETIME="2026-01-01 $time" DONT_FAKE_MONOTONIC=1 TZ=UTC "${settings[@]}" -- "$@"
    fi
}

# The program's time, its monotonic clock too, stands still at 10:10:30
# until move_held_time moves it: its timers come due only then, however
# slowly it starts. libfaketime reads the time from a file at every call.
# NOTE: Debian's libfaketime does not hold CLOCK_MONOTONIC everywhere
# (not on arm64 and armhf, nor through i386's calls with 64-bit times), so
# there the timers run (held_time_holds_timers).
start_clock_held() { # <program> [arguments...]
    echo "2026-01-01 10:10:30" >"$WORK/held-time"
    start_clock_faked "$1" FAKETIME_TIMESTAMP_FILE="$WORK/held-time" FAKETIME_NO_CACHE=1 TZ=UTC -- "${@:2}"
}
# Whether a held time holds the timers of a program of this build's
# architecture: the answer of CLOCK_MONOTONIC_PROBE (tests/e2e's
# monotonic_probe) run as start_clock_held runs the program; without a
# probe, yes.
held_time_holds_timers() {
    local probe=${CLOCK_MONOTONIC_PROBE:-} preload
    [[ -n $probe ]] || return 0
    preload=$(faketime_preload "$probe") || return 1
    program_command "$probe" "$preload"
    echo "2026-01-01 10:10:30" >"$WORK/held-time"
    [[ $(env FAKETIME_TIMESTAMP_FILE="$WORK/held-time" FAKETIME_NO_CACHE=1 "${PROGRAM_COMMAND[@]}") == held ]]
}
move_held_time() { # <hh:mm:ss>
    echo "2026-01-01 $1" >"$WORK/held-time.next"
    mv "$WORK/held-time.next" "$WORK/held-time"
}

# The settings are env's: libfaketime's, the zone (TZ=UTC, or -u TZ first
# for /etc/localtime's).
start_clock_faked() { # <program> <settings...> -- [arguments...]
    local program=$1 preload settings=()
    shift
    while [[ $1 != -- ]]; do
        settings+=("$1")
        shift
    done
    shift
    preload=$(faketime_preload "$program") || {
        bad "libfaketime.so.1 for $(program_multiarch "$program" || echo "the architecture of $program") not found (apt-get install libfaketime)"
        return 1
    }
    program_command "$program" "$preload"
    start_clock env "${settings[@]}" "${PROGRAM_COMMAND[@]}" "$@"
    wait_until 30 faketime_mapped_or_ended "$program" || true
    faketime_mapped "$CLOCK_PID" "$program" || {
        bad "$(faketime_library "$program") is not mapped into $program, which runs at the real time; it said: $(head -c 300 "$WORK/clock.err")"
        return 1
    }
}
faketime_mapped_or_ended() { faketime_mapped "$CLOCK_PID" "$1" || ! is_child "$CLOCK_PID"; }

# The program's wall clock held by the tests' wall clock (tests/wallclock):
# the settings are env's, the zone and CLOCK_FAKE_TIME or
# CLOCK_FAKE_TIME_FILE; its monotonic clock and timers run. CLOCK_WRAPPER,
# when set, is a command that runs the program's command.
start_clock_wall() { # <program> <library> <settings...> -- [arguments...]
    local program=$1 library=$2 settings=()
    shift 2
    while [[ $1 != -- ]]; do
        settings+=("$1")
        shift
    done
    shift
    program_command "$program" "$(preload_list "$program" "$library")"
    start_clock ${CLOCK_WRAPPER[@]+"${CLOCK_WRAPPER[@]}"} env "${settings[@]}" "${PROGRAM_COMMAND[@]}" "$@"
    wait_until 30 library_mapped_or_ended "$library" || true
    library_mapped "$CLOCK_PID" "$library" || {
        bad "$library is not mapped into $program, which runs at the real time; it said: $(head -c 300 "$WORK/clock.err")"
        return 1
    }
}
library_mapped_or_ended() { library_mapped "$CLOCK_PID" "$1" || ! is_child "$CLOCK_PID"; }

# Waits for the program to end and sets CLOCK_RC; fails when it outlives the
# time.
wait_exit() { # <timeout-ms>
    [[ -n $CLOCK_PID ]] || return 0
    wait_for_exit "$CLOCK_PID" "$1" || return 1
    CLOCK_RC=$EXIT_STATUS CLOCK_PID=""
}

stop_clock() {
    [[ -n $CLOCK_PID ]] || return 0
    if [[ -n $WIN && -n $XVFB_PID ]]; then
        "$OBSERVE" close "$WIN" >/dev/null 2>&1 || true
    else
        signal_child TERM "$CLOCK_PID" || true
    fi
    wait_exit "${CLOCK_STOP_MS:-2000}" || {
        signal_child KILL "$CLOCK_PID" || true
        wait "$CLOCK_PID" 2>/dev/null || true
        CLOCK_PID=""
    }
}

find_clock() { # [<timeout-ms>, 30000]
    local ms=${1:-30000}
    WIN=$("$OBSERVE" find-window Clock "$ms") && return 0
    bad "no window titled \"Clock\" within $((ms / 1000)) s; the program said: $(head -c 300 "$WORK/clock.err")"
    return 1
}

# Wine's two X clients of a program's window, both titled "Clock": the
# application window and the clock window (clock_observer find-wine-windows
# tells them apart).
find_wine_windows() { # <timeout-ms> app|both: sets APP and WIN
    local found
    # With both, the clock window once the manager manages it.
    found=$("$OBSERVE" find-wine-windows Clock "$2" "$1") && read -r APP WIN <<<"$found" &&
        { [[ $2 == app ]] || "$OBSERVE" wait-wm-state "$WIN" Normal "$1"; } && {
        [[ $WIN != 0x0 ]] || WIN=""
        return 0
    }
    APP="" WIN=""
    bad "no X window of the program titled \"Clock\" within $1 ms; it said: $(head -c 300 "$WORK/clock.err")"
    return 1
}

read_props() { PROPS=$("$OBSERVE" props "$1"); } # <window>
prop() { sed -n "s/^$1=//p" <<<"$PROPS"; }

# --- Checks of the window read last ---

expect_title_and_size() {
    expect_eq "WM_NAME" "$(prop WM_NAME)" "Clock"
    expect_eq "_NET_WM_NAME" "$(prop _NET_WM_NAME)" "Clock"
    expect_eq "client size" "$(prop CLIENT_SIZE)" "${CLIENT_W}x${CLIENT_H}"
}

# Waits for the manager's _NET_FRAME_EXTENTS on the window, which a manager
# that answers no request for them (fluxbox) sets once it frames the
# window, and reads the window's properties then.
wait_framed() { # <window>
    "$OBSERVE" wait-property "$1" _NET_FRAME_EXTENTS 30000 || {
        bad "no _NET_FRAME_EXTENTS on $1 within 30 s"
        return 1
    }
    read_props "$1"
}

# Where centring the frame of the window read last on the area puts the
# client area, as "x y frame-width frame-height"; at the area's edge when it
# is larger.
centred_client_at() { # <area x> <area y> <area width> <area height>
    local l r t b w h left top
    read -r l r t b <<<"$(prop _NET_FRAME_EXTENTS)"
    IFS=x read -r w h <<<"$(prop CLIENT_SIZE)"
    left=$(($3 - w - l - r)) top=$(($4 - h - t - b))
    left=$((left >= 0 ? left / 2 : 0)) top=$((top >= 0 ? top / 2 : 0))
    echo "$(($1 + left + l)) $(($2 + top + t)) $((w + l + r)) $((h + t + b))"
}

# The frame's top-left corner where centring the frame on the area (the
# screen when none is named) puts it, to within <within> pixels (0). The
# frame may come after the map, and the program's move to centre it after
# that: the check waits for the window to get there, and fails with where
# it is at the deadline.
expect_frame_centred() { # [<within> [<area x> <area y> <area width> <area height>]]
    local within=${1:-0} area=("${@:2}") x y fw fh l t at ax ay what
    ((${#area[@]} == 4)) || area=(0 0 "$SCREEN_W" "$SCREEN_H")
    wait_framed "$WIN" || return 1
    read -r x y fw fh <<<"$(centred_client_at "${area[@]}")"
    read -r l _ t _ <<<"$(prop _NET_FRAME_EXTENTS)"
    what="frame's top-left corner (frame ${fw}x$fh, extents $(prop _NET_FRAME_EXTENTS)) centred on"
    what+=" ${area[2]}x${area[3]}+${area[0]}+${area[1]}$( ((within == 0)) || echo " within $within")"
    if at=$("$OBSERVE" wait-position "$WIN" "$x" "$y" "$within" 30000); then
        IFS=, read -r ax ay <<<"$at"
        ok "$what: $((ax - l)),$((ay - t))"
    else
        IFS=, read -r ax ay <<<"$at"
        bad "$what: $((${ax:-0} - l)),$((${ay:-0} - t)), expected $((x - l)),$((y - t))"
    fi
    read_props "$WIN"
}

# MulDiv for positive numbers: the quotient rounded, halves up.
mul_div() { echo $((($1 * $2 * 2 + $3) / ($3 * 2))); }

# The client area is the form's scaled by a measured text height H over 13,
# larger than at 96 pixels per inch, and the size hints pin it there.
expect_scaled_size() { # <what scaled it>
    local size w h height found=""
    size=$(prop CLIENT_SIZE)
    w=${size%x*} h=${size#*x}
    if ((w > CLIENT_W && h > CLIENT_H)); then
        ok "client size at $1: $size"
    else
        bad "client size at $1: $size, not larger than ${CLIENT_W}x${CLIENT_H}"
    fi
    for height in $(seq 14 60); do
        [[ $(mul_div "$CLIENT_W" "$height" 13) == "$w" && $(mul_div "$CLIENT_H" "$height" 13) == "$h" ]] && found=$height && break
    done
    if [[ -n $found ]]; then
        ok "$size is MulDiv($CLIENT_W, H, 13) x MulDiv($CLIENT_H, H, 13) with H = $found"
    else
        bad "$size follows from no text height H"
    fi
    expect_eq "minimum size" "$(prop MIN_SIZE)" "$size"
}

# The size hints of the window read last pin its client area, and the window
# manager offers to move, minimise and close it but not to resize it.
expect_fixed_size() {
    local actions action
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

# Asks the window to close (WM_DELETE_WINDOW unless told otherwise): the
# program ends in time (CLOCK_STOP_MS), with exit code 0 and nothing on
# standard error, or only the line given.
expect_close_exit_0() { # [<clock_observer command> <what it sends> <timeout-ms> [<line>]]
    local command=${1:-close} what=${2:-WM_DELETE_WINDOW} ms=${3:-${CLOCK_STOP_MS:-2000}} started
    started=$(now_ms)
    "$OBSERVE" "$command" "$WIN"
    wait_exit "$ms" || {
        bad "still running $ms ms after $what"
        return 1
    }
    ok "ended $(($(now_ms) - started)) ms after $what"
    expect_eq "exit code" "$CLOCK_RC" 0
    # A Windows program ends its lines with CR LF.
    expect_eq "standard error" "$(tr -d '\r' <"$WORK/clock.err")" "${4:-}"
}

# --- Pictures ---

snapshot() { # <name>: saves the client area as $WORK/<name>.ppm and a PNG for people
    "$OBSERVE" pixels "$WIN" "$WORK/$1.ppm"
    save_png "$WORK/$1.ppm" "$1"
}

# Takes the picture when the program's drawing brings the sight, as the
# Damage extension reports the drawing (clock_observer wait-picture):
#   face    a tick's whole drawing
#   blank   a repaint's whole work (black and the label), before a tick
#   label   the label, whatever else
# The picture, also the last one taken when the sight did not come, is
# $WORK/<name>.ppm.
snapshot_when() { # face|painted-face|blank|label <name> <timeout-ms>
    local status=0
    "$OBSERVE" wait-picture "$WIN" "$1" "$WORK/$2.ppm" "$3" || status=$?
    [[ ! -s $WORK/$2.ppm ]] || save_png "$WORK/$2.ppm" "$2"
    return "$status"
}

# The picture of the next tick's whole drawing, for a change that the tick
# is to show: watch_next_tick returns once the drawing is watched (the
# change may come then), picture_of_next_tick once the tick has drawn.
watch_next_tick() { # <picture>
    local line=""
    rm -f "$WORK/next-tick"
    mkfifo "$WORK/next-tick"
    "$OBSERVE" wait-picture "$WIN" next-face "$1" 30000 >"$WORK/next-tick" &
    NEXT_TICK_PID=$!
    read -r -t 30 line <"$WORK/next-tick" || true
    [[ $line == watching ]]
}
picture_of_next_tick() {
    local status=0
    wait "$NEXT_TICK_PID" || status=$?
    NEXT_TICK_PID=""
    return "$status"
}

save_png() { # <picture> <name>
    [[ -n ${SHOTS:-} ]] || return 0
    if command -v convert >/dev/null; then
        convert "$1" "$SHOTS/$2.png"
        convert "$1" -filter point -resize 400% "$SHOTS/$2-x4.png"
    else
        cp "$1" "$SHOTS/$2.${1##*.}"
    fi
}

expect_pixel() { # <picture> <x> <y> "<r> <g> <b>" <what>
    expect_eq "$5 at ($2, $3)" "$("$OBSERVE" pixel "$1" "$2" "$3")" "$4"
}

expect_not_pixel() { # <picture> <x> <y> "<r> <g> <b>" <what>
    local actual
    actual=$("$OBSERVE" pixel "$1" "$2" "$3")
    if [[ $actual != "$4" ]]; then ok "$5 at ($2, $3): $actual"; else bad "$5 at ($2, $3): $actual"; fi
}

count() { # <picture> <x0> <y0> <x1> <y1> "<r> <g> <b>" [shades]: pixels of the colour
    local r g b
    read -r r g b <<<"$6"
    "$OBSERVE" "count${7:+-shades}" "$1" "$2" "$3" "$4" "$5" "$r" "$g" "$b"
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

# The checks of tests/lib/face-pixels.txt for the face at the time, those
# for every build and those for this one.
expect_face() { # <picture> <hh:mm:ss> x11|wine
    local time runs kind where colour range what x0 y0 x1 y1 rows=0
    while IFS=$'\t' read -r time runs kind where colour range what; do
        [[ $time == "$2" && ($runs == all || $runs == "$3") ]] || continue
        where=${where//W/$CLIENT_W}
        where=${where//H/$CLIENT_H}
        IFS=, read -r x0 y0 x1 y1 <<<"$where"
        colour=${!colour}
        rows=$((rows + 1))
        case $kind in
        pixel) expect_pixel "$1" "$x0" "$y0" "$colour" "$what" ;;
        not-pixel) expect_not_pixel "$1" "$x0" "$y0" "$colour" "$what" ;;
        count) expect_count "$1" "$x0" "$y0" "$x1" "$y1" "$colour" "${range%-*}" "${range#*-}" "$what" ;;
        count-shades)
            expect_count "$1" "$x0" "$y0" "$x1" "$y1" "$colour" "${range%-*}" "${range#*-}" "$what" shades
            ;;
        *) bad "face-pixels.txt: no check named $kind" ;;
        esac
    done < <(grep -v '^#' "$FACE_PIXELS")
    ((rows > 0)) || bad "face-pixels.txt has no row for $2 and $3"
}

# The face as the third tick after the window came drew it, as
# $WORK/<name>.ppm: over those ticks the program has said all that it says
# once.
face_after_ticks() { # <name>
    local tick
    for tick in 1 2 3; do
        "$OBSERVE" wait-picture "$WIN" next-face "$WORK/$1.ppm" 30000 >/dev/null || {
            bad "no tick $tick drew the face within 30 s"
            return 1
        }
    done
    save_png "$WORK/$1.ppm" "$1"
}

# The picture is the standard one (the face at the same time with the
# usual settings) as this display shows its colours: the dial, the hands
# and the background the same, the text's shades within the tolerance;
# with without-text, the face without its numerals and label
# (clock_observer same-face).
expect_standard_face() { # <picture> <standard picture> <tolerance> <what> [without-text]
    local report status=0 different
    report=$("$OBSERVE" same-face "$1" "$2" "$3" ${5:-}) || status=$?
    field() { sed -n "s/^$1=//p" <<<"$report"; }
    different=$(field DIFFERENT)
    if ((status != 0)); then
        bad "$4: $(field WRONG) pixels not as in the standard face ($different differ, by up to $(field LARGEST); see ${SHOTS:-})"
    elif [[ -n ${5:-} ]] && ((different == 0)); then
        bad "$4: the text is there"
    else
        ok "$4: the standard face${5:+ without its text} ($different pixels differ, by up to $(field LARGEST))"
    fi
}

# A tick's whole drawing: the face is there.
wait_face() { snapshot_when face last-face "$1" >/dev/null; } # <timeout-ms>
wait_label() { snapshot_when label last-label "$1" >/dev/null; } # <timeout-ms>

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

# Minimised as a pager asks (WM_CHANGE_STATE) and restored as a taskbar
# does (_NET_ACTIVE_WINDOW), the round started right after a tick drew
# (clock_observer minimise-restore): the window goes and comes back at its
# size, black with the label where the manager had unmapped it, and the
# face returns with the next tick. WIN is the clock's window.
expect_minimise_restore() {
    local report status=0 face_ms
    report=$("$OBSERVE" minimise-restore "$WIN" "$WORK/restored.ppm" "$WORK/after-restore.ppm" 30000 2>"$WORK/observer.err") || status=$?
    field() { sed -n "s/^$1=//p" <<<"$report"; }
    [[ $(field MINIMISED) == yes ]] || {
        bad "not minimised after WM_CHANGE_STATE: WM_STATE $(field WM_STATE), unmapped $(field UNMAPPED); $(cat "$WORK/observer.err")"
        return 1
    }
    expect_eq "WM_STATE when minimised" "$(field WM_STATE)" Iconic
    expect_eq "client size when minimised" "$(field CLIENT_SIZE)" "${CLIENT_W}x${CLIENT_H}"
    [[ ! -s $WORK/restored.ppm ]] || save_png "$WORK/restored.ppm" restored
    if [[ $(field UNMAPPED) == yes ]]; then
        expect_blank_with_label "$WORK/restored.ppm"
    else
        ok "kept mapped while minimised (_NET_WM_STATE_HIDDEN): nothing was repainted"
    fi
    ((status == 0)) || {
        bad "$(cat "$WORK/observer.err")"
        return 1
    }
    save_png "$WORK/after-restore.ppm" after-restore
    face_ms=$(field FACE_AFTER_MS)
    if ((face_ms <= 1500)); then
        ok "the face came back at the next tick, $face_ms ms after the restore"
    else
        bad "no new face within 1.5 s of the restore: $face_ms ms"
    fi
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

expect_icon() { # <window> [words that name it in the failure]: the 32 x 32 icon is the art
    "$OBSERVE" icon "$1" "$WORK/icon.pam" >"$WORK/icon.argb" || {
        bad "no 32 x 32 image in _NET_WM_ICON${2:+ $2}"
        return 1
    }
    save_png "$WORK/icon.pam" icon
    if diff <(art_as_argb) "$WORK/icon.argb" >"$WORK/icon.diff"; then
        ok "the icon is window/MainIcon.txt, pixel for pixel"
    else
        bad "the icon differs from window/MainIcon.txt: $(head -c 400 "$WORK/icon.diff")"
    fi
}
