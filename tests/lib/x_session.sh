# A private X session, sourced by every script that runs the clock in Xvfb:
# tests/lib/driver.sh, tests/reliability/common.sh (so the reliability
# drivers and tests/soak/run_soak.sh) and scripts/check-package.sh.
#
# Provides:
#   require <program> <package>   ends the script when the program is missing
#   wait_until <seconds> <command...>
#   start_x_session <dir> <width>x<height> [openbox [<rc.xml>]]
#                                 Xvfb and optionally openbox, with its stock
#                                 settings or with <rc.xml>; sets DISPLAY,
#                                 DISPLAY_NUMBER, XVFB_PID and WM_PID
#   stop_x_session                stops what start_x_session started
#   faketime_preload <program>    the LD_PRELOAD list that puts libfaketime
#                                 into the program
#
# Messages go to standard error under the name of the sourcing script.
# Needs: Xvfb (xvfb), and for openbox also openbox and xprop (x11-utils).

XVFB_PID="" WM_PID="" DISPLAY_NUMBER=""

# A driver that keeps a tally of failures (failed) counts the missing program.
require() { # <program> <package>
    command -v "$1" >/dev/null || {
        echo "${0##*/}: $1 is missing: apt-get install $2" >&2
        failed=$((${failed:-0} + 1))
        exit 1
    }
}

wait_until() { # <seconds> <command...>
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# A whole number: the file may be read while the server writes it. A server
# that has ended writes none, so there is no waiting for it.
display_number_written() { # <file>
    [[ $(cat "$1" 2>/dev/null) == *[0-9] ]] || ! kill -0 "$XVFB_PID" 2>/dev/null
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

start_x_session() { # <dir> <width>x<height> [openbox [<rc.xml>]]
    local dir=$1
    # -displayfd: the server takes the first free number and writes it once
    # it listens, so that two sessions never race for one number. -noreset:
    # what a test sets on the server (RandR monitors) outlives the client
    # that set it, also while no other client is connected.
    Xvfb -displayfd 3 -screen 0 "${2}x24" -nolisten tcp -noreset 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    XVFB_PID=$!
    wait_until 20 display_number_written "$dir/display" || true
    DISPLAY_NUMBER=$(tr -d '\n' <"$dir/display")
    if [[ -z $DISPLAY_NUMBER ]] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
        stop_x_session
        echo "${0##*/}: Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$DISPLAY_NUMBER"
    [[ ${3:-} == openbox ]] || return 0
    mkdir -p "$dir/config"
    if [[ -n ${4:-} ]]; then
        # Its settings and nothing from the system, not even the menu.
        mkdir -p "$dir/config/openbox"
        echo '<openbox_menu xmlns="http://openbox.org/3.4/menu"/>' >"$dir/config/openbox/menu.xml"
        XDG_CONFIG_HOME="$dir/config" XDG_CONFIG_DIRS="$dir/config" \
            openbox --config-file "$4" --sm-disable >"$dir/openbox.log" 2>&1 &
    else
        # An empty configuration home: openbox takes its stock settings, in
        # which Alt+F4 closes the active window.
        XDG_CONFIG_HOME="$dir/config" openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    fi
    WM_PID=$!
    wait_until 10 wm_running || {
        echo "${0##*/}: openbox did not start:" >&2
        cat "$dir/openbox.log" >&2
        return 1
    }
}

stop_x_session() {
    local pid
    for pid in "$WM_PID" "$XVFB_PID"; do
        [[ -n $pid ]] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    WM_PID="" XVFB_PID=""
}

# The multiarch directory of an ELF program, from its e_machine field.
program_multiarch() { # <program>
    case $(od -An -tu2 -j18 -N2 "$1" 2>/dev/null | tr -d ' ') in
    62) echo x86_64-linux-gnu ;;
    183) echo aarch64-linux-gnu ;;
    *) return 1 ;;
    esac
}

# Fails, quietly, when libfaketime is not installed for the program's own
# architecture: the loader would skip a library of another one, and the
# program would run at the real time. A sanitised build needs its runtime
# first among the preloaded libraries.
faketime_preload() { # <program>
    local arch lib asan
    arch=$(program_multiarch "$1") || return 1
    lib=/usr/lib/$arch/faketime/libfaketime.so.1
    [[ -e $lib ]] || return 1
    asan=$(ldd "$1" 2>/dev/null | awk '$1 ~ /^libasan\./ { print $3 }') || true
    echo "${asan:+$asan:}$lib"
}
