# Sourced by the end-to-end drivers (tests/e2e/run_e2e.sh, tests/e2e/run_wm.sh,
# tests/wine/run_wine.sh): what they share to run the clock in a private Xvfb
# with a window manager and look at it through clock_observer.
#
# Provides, beside what tests/lib/x_session.sh does (require, ...):
#   bookkeeping  ok, bad, now_ms, expect_eq, expect_word,
#                run_case <name> <function>, and an EXIT trap (finish) that
#                stops everything, removes WORK and prints "N passed, M failed"
#   X            start_x [text for its report line]; DISPLAY and
#                DISPLAY_NUMBER once started; wait_window_manager
#   the program  start_clock <command...>,
#                start_clock_at <hh:mm:ss> <program> [arguments...] (libfaketime,
#                and qemu for a program of another architecture), find_clock,
#                wait_exit <ms>, stop_clock, read_props <window>, prop
#   checks       expect_title_and_size, expect_frame_centred, expect_fixed_size,
#                expect_scaled_size, expect_minimise_restore, expect_close_exit_0
#   pictures     snapshot, save_png, count, expect_pixel, expect_count, wait_count,
#                wait_face, wait_label, expect_blank_with_label, expect_icon, and
#                the face's colours
#
# The sourcing script defines before it sources this file:
#   OBSERVE              clock_observer
#   WORK                 its scratch directory (removed at the end)
#   SHOTS                where the pictures for people go
#   ICON_ART             window/MainIcon.txt
#   SCREEN_W, SCREEN_H   the Xvfb screen
#   CLIENT_W, CLIENT_H   the client area of the clock window
# and may define:
#   WINDOW_MANAGER       one of WINDOW_MANAGERS (tests/lib/x_session.sh); openbox
#                        with tests/e2e/openbox-rc.xml when unset
#   RESULTS              a file that gets one line per case: its name, PASS,
#                        LACKS (what the desktop does not offer was left out) or
#                        FAIL, and the first failure or what was left out, by tabs
#   CLOCK_STOP_MS        how long stop_clock waits after the close request (2000)
#   driver_cleanup       a function that finish calls after the program is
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

# The face's colours as red, green, blue.
GREY="128 128 128" BLACK="0 0 0" SILVER="192 192 192" AQUA="0 255 255"
BLUE="0 0 255" RED="255 0 0" GREEN="0 128 0"

passed=0 failed=0 faults=0 CASE="" FIRST_FAULT=""
CLOCK_PID="" CLOCK_RC="" WIN="" PROPS="" MAPPED_MS=""

# --- Bookkeeping ---

ok() { echo "  ok    $*"; }
bad() {
    echo "  FAIL  $*"
    ((faults > 0)) || FIRST_FAULT=$*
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
    local verdict=PASS
    CASE=$1 faults=0 FIRST_FAULT="" LACKING=""
    echo "--- $1"
    "$2" || { ((faults > 0)) || bad "the case ended early"; }
    stop_clock
    if declare -F case_cleanup >/dev/null; then case_cleanup; fi
    if ((faults == 0)); then
        passed=$((passed + 1))
        [[ -z $LACKING ]] || verdict=LACKS
    else
        failed=$((failed + 1))
        verdict=FAIL
    fi
    echo "$verdict  $1"
    [[ -z ${RESULTS:-} ]] || printf '%s\t%s\t%s\n' "$1" "$verdict" "${FIRST_FAULT:-$LACKING}" >>"$RESULTS"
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
    if declare -F driver_cleanup >/dev/null; then driver_cleanup; fi
    stop_x_session
    rm -rf "$WORK"
    echo "$passed passed, $failed failed"
    ((failed == 0 && status == 0)) || exit 1
    exit 0
}
trap finish EXIT
trap 'exit 130' INT TERM

# --- The X server and the window manager ---

start_x() { # [text to add to the line that names the servers]
    local manager=${WINDOW_MANAGER:-openbox} rc=()
    [[ $manager != openbox ]] || rc=("$DRIVER_LIB/../e2e/openbox-rc.xml")
    start_x_session "$WORK" "${SCREEN_W}x${SCREEN_H}" "$manager" "${rc[@]}" || return 1
    # The cases' first requests need the manager ready.
    wait_window_manager || {
        echo "$DRIVER: $manager did not start:" >&2
        cat "$WORK/wm.log" >&2
        return 1
    }
    echo "Xvfb on $DISPLAY (pid $XVFB_PID), $manager (pid $WM_PID)${1:-}"
}

# Returns once the manager handles requests and is done with every window
# that went before (clock_observer wait-wm).
wait_window_manager() { "$OBSERVE" wait-wm 10000; }

# --- The program ---

start_clock() { # <command...>: the program as the run starts it
    "$@" >"$WORK/clock.out" 2>"$WORK/clock.err" &
    CLOCK_PID=$!
    WIN=""
}

# The program runs at the real time when the preload does not take: that
# fails here, not in the pictures.
start_clock_at() { # <hh:mm:ss> <program> [arguments...]: the local time frozen there, the timers running
    local preload
    preload=$(faketime_preload "$2") || {
        bad "libfaketime.so.1 for $(program_multiarch "$2" || echo "the architecture of $2") not found (apt-get install libfaketime)"
        return 1
    }
    program_command "$2" "$preload"
    start_clock env FAKETIME="2026-01-01 $1" DONT_FAKE_MONOTONIC=1 TZ=UTC "${PROGRAM_COMMAND[@]}" "${@:3}"
    wait_until 10 faketime_mapped_or_ended "$2" || true
    faketime_mapped "$CLOCK_PID" "$2" || {
        bad "$(faketime_library "$2") is not mapped into $2, which runs at the real time; it said: $(head -c 300 "$WORK/clock.err")"
        return 1
    }
}
faketime_mapped_or_ended() { faketime_mapped "$CLOCK_PID" "$1" || ! kill -0 "$CLOCK_PID" 2>/dev/null; }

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
    [[ -n $WIN && -n $XVFB_PID ]] && { "$OBSERVE" close "$WIN" >/dev/null 2>&1 || true; }
    wait_exit "${CLOCK_STOP_MS:-2000}" || {
        kill -KILL "$CLOCK_PID" 2>/dev/null || true
        wait "$CLOCK_PID" 2>/dev/null || true
        CLOCK_PID=""
    }
}

find_clock() {
    if WIN=$("$OBSERVE" find-window Clock 5000); then
        MAPPED_MS=$(now_ms)
        return 0
    fi
    bad "no window titled \"Clock\" within 5 s; the program said: $(head -c 300 "$WORK/clock.err")"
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

# The frame's top-left corner where centring the frame puts it, or at 0.
expect_frame_centred() {
    local l r t b x y outer_w outer_h left top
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

# Asks the window to close: the program ends in time, with exit code 0 and
# nothing on standard error.
expect_close_exit_0() { # <clock_observer command> <what it sends> <timeout-ms>
    local started
    started=$(now_ms)
    "$OBSERVE" "$1" "$WIN"
    wait_exit "$3" || {
        bad "still running $3 ms after $2"
        return 1
    }
    ok "ended $(($(now_ms) - started)) ms after $2"
    expect_eq "exit code" "$CLOCK_RC" 0
    expect_eq "standard error" "$(cat "$WORK/clock.err")" ""
}

# --- Pictures ---

snapshot() { # <name>: saves the client area as $WORK/<name>.ppm and a PNG for people
    "$OBSERVE" pixels "$WIN" "$WORK/$1.ppm"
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
    expect_eq "$5 at ($2, $3)" "$("$OBSERVE" pixel "$1" "$2" "$3")" "$4"
}

count() { # <picture> <x0> <y0> <x1> <y1> "<r> <g> <b>" [shades]: pixels of the colour
    local r g b
    read -r r g b <<<"$6"
    "$OBSERVE" "count${7:+-shades}" "$1" "$2" "$3" "$4" "$5" "$r" "$g" "$b"
}

wait_count() { # <x0> <y0> <x1> <y1> "<r> <g> <b>" <timeout-ms>: at least one such pixel
    local r g b
    read -r r g b <<<"$5"
    "$OBSERVE" wait-count "$WIN" "$1" "$2" "$3" "$4" "$r" "$g" "$b" 1 "$6" >/dev/null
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
wait_face() { wait_count 69 5 70 10 "$GREY" "$1"; } # <timeout-ms>
wait_label() { wait_count 96 120 "$CLIENT_W" "$CLIENT_H" "$AQUA" "$1"; } # <timeout-ms>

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

# WM_STATE of the window, and whether it is hidden: unmapped, or kept mapped
# and marked hidden, as a compositing manager (mutter) keeps it.
minimised() {
    read_props "$WIN"
    [[ $(prop WM_STATE) == Iconic ]] &&
        { [[ $(prop MAPPED) == no ]] || [[ " $(prop _NET_WM_STATE) " == *" _NET_WM_STATE_HIDDEN "* ]]; }
}
restored() {
    read_props "$WIN"
    [[ $(prop WM_STATE) == Normal && $(prop MAPPED) == yes && " $(prop _NET_WM_STATE) " != *" _NET_WM_STATE_HIDDEN "* ]]
}

# Minimised as a pager asks (WM_CHANGE_STATE) and restored as a taskbar
# does (_NET_ACTIVE_WINDOW): the window goes and comes back at its size,
# black with the label where the manager had unmapped it, and the face
# returns with the next tick. WIN is the clock's window.
expect_minimise_restore() {
    local since unmapped
    wait_face 2500 || bad "no face before minimising"
    # A tick that falls between the restore and the picture draws the face
    # early; then the round is repeated.
    for _ in 1 2 3; do
        "$OBSERVE" iconify "$WIN"
        wait_until 5 minimised || {
            bad "not minimised 5 s after WM_CHANGE_STATE: WM_STATE $(prop WM_STATE), mapped $(prop MAPPED), _NET_WM_STATE '$(prop _NET_WM_STATE)'"
            return 1
        }
        unmapped=$(prop MAPPED)
        expect_eq "WM_STATE when minimised" "$(prop WM_STATE)" Iconic
        expect_eq "client size when minimised" "$(prop CLIENT_SIZE)" "${CLIENT_W}x${CLIENT_H}"
        sleep 0.3
        "$OBSERVE" activate "$WIN"
        wait_until 5 restored || {
            bad "not restored 5 s after _NET_ACTIVE_WINDOW: WM_STATE $(prop WM_STATE), mapped $(prop MAPPED), _NET_WM_STATE '$(prop _NET_WM_STATE)'"
            return 1
        }
        since=$(now_ms)
        wait_label 900 || bad "no aqua label after the restore"
        snapshot restored
        [[ $unmapped == yes ]] && break
        [[ $(count "$WORK/restored.ppm" 69 5 70 10 "$GREY") == 0 ]] && break
        echo "        a tick came before the picture; again"
    done
    if [[ $unmapped == no ]]; then
        expect_blank_with_label "$WORK/restored.ppm"
    else
        ok "kept mapped while minimised (_NET_WM_STATE_HIDDEN): nothing was repainted"
    fi
    if "$OBSERVE" wait-change "$WIN" "$WORK/restored.ppm" 1500 && wait_face 200; then
        ok "the face came back at the next tick, $(($(now_ms) - since)) ms after the restore"
        snapshot after-restore
    else
        bad "no new face within 1.5 s of the restore"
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
