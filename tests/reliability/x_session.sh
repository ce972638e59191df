# A private X session for the reliability drivers, sourced by them: Xvfb on a
# display number that the server picks itself, and optionally openbox on it.
# Every process started here is stopped by stop_x_session, which the drivers
# call from their EXIT trap.
#
# Needs: Xvfb (xvfb), openbox, xprop (x11-utils); libfaketime for faketime_library.

XVFB_PID="" WM_PID=""

# Waits up to <seconds> for a command to succeed.
wait_until() { # <seconds> <command...>
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

display_number_written() { [[ $(cat "$1" 2>/dev/null) == *[0-9] ]]; }

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

start_x_session() { # <scratch dir> [wm]
    local dir=$1
    # -displayfd: the server takes the first free number and writes it once
    # it listens, so that two sessions never race for one number.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    XVFB_PID=$!
    wait_until 20 display_number_written "$dir/display" || {
        echo "Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        return 1
    }
    export DISPLAY=":$(tr -d '\n' <"$dir/display")"
    [[ ${2:-} == wm ]] || return 0
    # An empty configuration home: openbox takes its stock settings.
    mkdir -p "$dir/config"
    XDG_CONFIG_HOME="$dir/config" openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    WM_PID=$!
    wait_until 10 wm_running || {
        echo "openbox did not start:" >&2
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

faketime_library() {
    local lib
    for lib in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
        [[ -e $lib ]] && {
            echo "$lib"
            return 0
        }
    done
    echo "libfaketime.so.1 not found: apt-get install libfaketime" >&2
    return 1
}

require() { # <program> <package>
    command -v "$1" >/dev/null || {
        echo "$1 is missing: apt-get install $2" >&2
        return 1
    }
}

# The LD_PRELOAD list that puts <library> into <program>: a sanitised build
# needs its runtime first among the preloaded libraries.
preload_for() { # <program> <library>
    local asan
    asan=$(ldd "$1" | awk '$1 ~ /^libasan\./ { print $3 }')
    echo "${asan:+$asan:}$2"
}

# The tick log of clock_tick_log: lines "tick <monotonic ms> <hh:mm:ss.zzz>".
ticks_logged() { grep -c '^tick ' "$1" 2>/dev/null || true; }

# Waits up to <seconds> for the log to hold more than <count> ticks.
wait_ticks_past() { # <seconds> <log> <count>
    local deadline=$((SECONDS + $1))
    until (($(ticks_logged "$2") > $3)); do
        ((SECONDS < deadline)) || return 1
        sleep 0.01
    done
}

# The <n>th tick of the log, from 1: "<monotonic ms> <hh:mm:ss.zzz>".
tick_line() { awk -v n="$2" '/^tick / && ++i == n { print $2, $3; exit }' "$1"; }
