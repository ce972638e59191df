# The desktops beside the X11 window managers of WINDOW_MANAGERS: i3, a
# tiling manager, in Xvfb, and the Wayland compositors sway, kwin_wayland,
# mutter_wayland and weston, whose Xwayland is the X server the clock meets;
# sway_x2 is sway at twice the scale. Sourced by
# tests/lib/x_session.sh, whose start_window_manager starts them by name;
# uses tests/lib/script.sh's wait_until and stop_process_group.
#
# Provides:
#   DESKTOPS                     their names
#   desktop_named <name>         whether the name is one of them
#   desktop_brings_x <name>      whether it brings its X server (Xwayland)
#   start_desktop <dir> <name>   starts it, in a process group of its own
#                                with its X server; sets DISPLAY,
#                                DISPLAY_NUMBER, WM_PID (the group) and
#                                XVFB_PID (the same group when the desktop
#                                brings its X server); XAUTHORITY when its
#                                X server wants a cookie
#   desktop_lacks <name> <what>  whether the desktop does not offer <what>
#                                (DESKTOP_LIMITS); prints it, and adds its
#                                protocol to LACKING for the case's report
#                                line
#
# Each desktop_<name> function starts one and sets DISPLAY and
# DESKTOP_GROUP. A start waits for the desktop to name its X display and to
# manage windows there, with one generous deadline that only fails it; a
# desktop that ends on its way fails at once, its log in <dir>/wm.log.
# Needs: i3 (i3-wm), sway, kwin_wayland (kwin-wayland), mutter, weston,
# Xwayland (xwayland), dbus-run-session (dbus), xhost
# (x11-xserver-utils), setpriv (util-linux) and, as root, useradd (passwd).

DESKTOPS=(i3 sway kwin_wayland mutter_wayland weston sway_x2)
DESKTOP_START_S=60
# sway refuses to run as root; as root the tests run it as this user.
DESKTOP_USER=clock-desktop
DESKTOP_GROUP="" LACKING=""

# What each desktop itself does not offer, a word each (see DESKTOP_LIMIT).
declare -gA DESKTOP_LIMITS=(
    [i3]="above allowed-actions minimise"
    [sway]="above frame-extents allowed-actions minimise wm-close"
    [sway_x2]="above frame-extents allowed-actions minimise wm-close"
    [weston]="above frame-extents allowed-actions minimise wm-close"
)
# The protocol that the table names, and what a user sees.
declare -gA DESKTOP_LIMIT=(
    [above]="_NET_WM_STATE_ABOVE: keeps no window above another floating window"
    [frame-extents]="_NET_FRAME_EXTENTS: publishes none; the clock centres its client area, not its frame"
    [allowed-actions]="_NET_WM_ALLOWED_ACTIONS: publishes none; the size hints alone pin the size"
    [minimise]="WM_CHANGE_STATE Iconic: has no minimised state"
    [wm-close]="_NET_CLOSE_WINDOW: wmctrl -c does nothing; WM_DELETE_WINDOW closes"
)

desktop_named() { [[ " ${DESKTOPS[*]} " == *" ${1:-} "* ]]; } # <name>
desktop_brings_x() { desktop_named "${1:-}" && [[ $1 != i3 ]]; } # <name>

desktop_lacks() { # <name> <what>
    [[ " ${DESKTOP_LIMITS[$1]:-} " == *" $2 "* ]] || return 1
    echo "  lacks $1 ${DESKTOP_LIMIT[$2]}"
    LACKING="${LACKING:+$LACKING, }${DESKTOP_LIMIT[$2]%%:*}"
}

start_desktop() { # <dir> <name>
    local dir=$1
    mkdir -p "$dir/home" "$dir/config" "$dir/runtime"
    chmod 700 "$dir/runtime"
    # Its X server is its own: nothing from around it.
    ! desktop_brings_x "$2" || unset DISPLAY XAUTHORITY
    "desktop_$2" "$dir" || {
        echo "${0##*/}: $2 did not start:" >&2
        cat "$dir/wm.log" >&2
        [[ -z $DESKTOP_GROUP ]] || stop_process_group "$DESKTOP_GROUP"
        DESKTOP_GROUP=""
        return 1
    }
    WM_PID=$DESKTOP_GROUP
    ! desktop_brings_x "$2" || XVFB_PID=$DESKTOP_GROUP
    DISPLAY_NUMBER=${DISPLAY#:}
}

# The desktop's process, its own group's leader (setsid), with a home,
# configuration and runtime directory of its own and no Wayland display
# around it.
desktop_spawn() { # <dir> <command...>
    local dir=$1
    shift
    env -u WAYLAND_DISPLAY HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" \
        XDG_CACHE_HOME="$dir/home/.cache" XDG_DATA_HOME="$dir/home/.local/share" \
        XDG_RUNTIME_DIR="$dir/runtime" setsid "$@" >"$dir/wm.log" 2>&1 &
    DESKTOP_GROUP=$!
}

# Ready as every manager is (start_window_manager): it has taken a window
# of the observer's and let it go.
desktop_ready() { "$OBSERVE" wait-wm $((DESKTOP_START_S * 1000)); }

desktop_ended() { ! is_child "$DESKTOP_GROUP"; }

# Waits for the condition, or for the desktop to end; true when the
# condition holds.
desktop_wait() { wait_until "$DESKTOP_START_S" desktop_holds_or_ended "$@" && "$@"; } # <command...>
desktop_holds_or_ended() { "$@" || desktop_ended; } # <command...>

# The X display, as the desktop's own start-up program wrote it.
desktop_display_written() { # <file>
    [[ $(head -n 1 "$1" 2>/dev/null) == :[0-9]* ]]
}

# DISPLAY (and XAUTHORITY) from the file that the desktop's start-up program
# wrote, and a manager that takes windows there.
desktop_take_display() { # <file>
    desktop_wait desktop_display_written "$1" || return 1
    export DISPLAY
    DISPLAY=$(head -n 1 "$1")
    local cookie
    cookie=$(sed -n 2p "$1")
    [[ -z $cookie ]] || export XAUTHORITY=$cookie
    desktop_ready
}

# A program that the desktop starts once its Xwayland is up: it writes the
# display and the cookie file that the desktop gave it.
desktop_reporter() { # <dir> [shell line to run first]
    {
        echo '#!/bin/sh'
        echo "${2:-}"
        echo 'printf "%s\n%s\n" "$DISPLAY" "${XAUTHORITY:-}" >"$XDG_RUNTIME_DIR/display.new"'
        echo 'mv "$XDG_RUNTIME_DIR/display.new" "$XDG_RUNTIME_DIR/display"'
    } >"$1/report-display"
    chmod 755 "$1/report-display"
}

# The other window of the case "above a window opened later" floats, as a
# dialog would, rather than take a tile below the floating clock.
DESKTOP_FLOAT_COVER='for_window [title="^Cover$"] floating enable'

# i3 in the Xvfb that start_x_session started: a configuration in its
# version 4 syntax, else it converts it and starts i3bar.
desktop_i3() { # <dir>
    printf '%s\n' '# i3 config file (v4)' 'font pango:monospace 8' "$DESKTOP_FLOAT_COVER" >"$1/i3.config"
    desktop_spawn "$1" i3 -c "$1/i3.config"
    desktop_ready
}

# sway, headless, as an unprivileged user when the tests run as root; its
# Xwayland lets this user's clients in. wlroots takes the first free X
# display among :0 to :32.
desktop_sway() { # <dir> [scale]
    local dir=$1 user=() size=1024x768
    [[ -z ${2:-} ]] || size=$((1024 * $2))x$((768 * $2))
    desktop_reporter "$dir" 'xhost "+si:localuser:$CLOCK_USER" >/dev/null || exit 1'
    printf '%s\n' "xwayland enable" "output HEADLESS-1 resolution $size scale ${2:-1}" "$DESKTOP_FLOAT_COVER" \
        "exec $dir/report-display" >"$dir/sway.config"
    if (($(id -u) == 0)); then
        id -u "$DESKTOP_USER" >/dev/null 2>&1 ||
            useradd --system --user-group --no-create-home --home-dir /nonexistent \
                --shell /usr/sbin/nologin "$DESKTOP_USER" 2>/dev/null ||
            id -u "$DESKTOP_USER" >/dev/null || return 1
        chown -R "$DESKTOP_USER:" "$dir/home" "$dir/config" "$dir/runtime"
        chmod 711 "$dir"
        user=(setpriv "--reuid=$DESKTOP_USER" "--regid=$DESKTOP_USER" --init-groups)
    fi
    desktop_spawn "$dir" env CLOCK_USER="$(id -un)" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
        WLR_RENDERER=pixman "${user[@]}" sway -c "$dir/sway.config"
    desktop_take_display "$dir/runtime/display"
}

# Twice the scale: an output of 2048x1536 device pixels, 1024x768 in the
# layout and in X, as sway sets it up; sway sets no Xft.dpi, so the clock
# opens at its size at 96 pixels per inch, which sway shows doubled.
desktop_sway_x2() { # <dir>
    desktop_sway "$1" 2
}

# kwin_wayland on a virtual output, on a session bus of its own. Debian's
# binary carries the file capability cap_sys_resource, which a container may
# refuse (exec fails, "Operation not permitted"): a copy carries none.
desktop_kwin_wayland() { # <dir>
    local dir=$1
    cp /usr/bin/kwin_wayland "$dir/kwin_wayland" || return 1
    desktop_reporter "$dir"
    desktop_spawn "$dir" dbus-run-session -- "$dir/kwin_wayland" --virtual --xwayland \
        --width 1024 --height 768 "$dir/report-display"
    desktop_take_display "$dir/runtime/display"
}

# mutter as GNOME's Wayland display server, headless, on a session bus of
# its own. It ends with a program it starts, so it starts none; its log
# names the X display, and the cookie is in its runtime directory.
desktop_mutter_wayland() { # <dir>
    local dir=$1 cookies
    desktop_spawn "$dir" dbus-run-session -- mutter --wayland --headless \
        --virtual-monitor 1024x768 --sm-disable
    desktop_wait grep -qs 'Using public X11 display :' "$dir/wm.log" || return 1
    cookies=("$dir"/runtime/.mutter-Xwaylandauth.*)
    [[ -e ${cookies[0]} ]] || cookies=("")
    printf '%s\n%s\n' "$(sed -n 's/.*Using public X11 display \(:[0-9]*\),.*/\1/p' "$dir/wm.log")" \
        "${cookies[0]}" >"$dir/display"
    desktop_take_display "$dir/display"
}

# weston, headless; its Xwayland starts with the first X client, and its log
# names the X display it took.
desktop_weston() { # <dir>
    local dir=$1
    desktop_spawn "$dir" weston -B headless-backend.so --use-pixman --xwayland \
        --width=1024 --height=768 --idle-time=0
    desktop_wait grep -qs 'xserver listening on display :' "$dir/wm.log" || return 1
    sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$dir/wm.log" >"$dir/display"
    desktop_take_display "$dir/display"
}
