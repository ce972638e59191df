#!/usr/bin/env bash
# A change of the time zone while the clock runs, in a private mount
# namespace so that nothing outside it sees the change: /etc is a private
# overlay in which /etc/localtime starts as a link to a zone of UTC+0. Then
# the link is replaced as timedatectl does it (a new link renamed over it),
# a zone file is bound over /etc/localtime, and another bound in its place.
# The first tick after each change must show the new hour, in its reading
# and in the hour hand on the screen. The time is 03:00 UTC (libfaketime);
# the zones are compiled here with zic, so that tzdata is not needed.
#
# Usage: run_zone_change.sh <clock_tick_log> <clock_observer>
#
# As root the namespace is unshare -m, and the test fails where it is
# refused. Other users get it with a user namespace (unshare -rm) where the
# system allows those; elsewhere the test is skipped (exit code 77).
set -euo pipefail

HERE=$(dirname "$(realpath "$0")")
source "$HERE/../lib/script.sh"
take_arguments TICK_LOG OBSERVE -- "$@"
# CLOCK_ZONE_NAMESPACE tells the script, run again in the namespace, which
# kind it is in.
case ${CLOCK_ZONE_NAMESPACE:-} in
"")
    if ((EUID == 0)); then
        unshare -m --propagation private true ||
            { echo "FAIL  running as root, but unshare -m is refused" && exit 1; }
        CLOCK_ZONE_NAMESPACE=mount exec unshare -m --propagation private "$0" "$@"
    fi
    unshare -rm --propagation private true 2>/dev/null ||
        { echo "SKIP  not root, and no user namespace for unshare -rm" && exit 77; }
    CLOCK_ZONE_NAMESPACE=user exec unshare -rm --propagation private "$0" "$@"
    ;;
mount | user) ;;
*) exit 2 ;;
esac

WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-zone-change.XXXXXX")
source "$HERE/tick_log.sh"
# All of the scratch lives in a tmpfs of this namespace, so that the mounts
# made in it go with one lazy unmount before finish removes it. (finish
# takes the script's status from $?; errexit would end the trap at it.)
mount -t tmpfs tmpfs "$WORK"
trap 'status=$?; set +e; umount -R -l "$WORK" 2>/dev/null; (exit "$status"); finish' EXIT

ZONES=$WORK/zones

# Each zone is named after its offset from UTC.
make_zones() {
    printf 'Zone Test/%s %s - ZZZ\n' Plus0 0:00 Plus7 7:00 Plus3 3:00 Minus4 -4:00 >"$WORK/zones.txt"
    zic -d "$ZONES" "$WORK/zones.txt"
}

# /etc writable in this namespace only. As root a failure is a fault of the
# machine; in a user namespace the kernel may not allow the overlay.
private_etc() {
    mkdir "$WORK/upper" "$WORK/overlay"
    mount -t overlay overlay -o "lowerdir=/etc,upperdir=$WORK/upper,workdir=$WORK/overlay" /etc &&
        return
    if [[ $CLOCK_ZONE_NAMESPACE == mount ]]; then
        bad "no private overlay on /etc"
        exit 1
    fi
    echo "SKIP  no overlay on /etc in a user namespace"
    exit 77
}

# The box of 5 x 5 pixels around three quarters of the hour hand at <hour>:00.
hour_box() { # <hour>
    awk -v h="$1" 'BEGIN {
        a = 0.5233333333333333 * h
        x = int(69 + 17 * sin(a)); y = int(68 - 17 * cos(a))
        print x - 2, y - 2, x + 3, y + 3 }'
}

# The hour hand's pixels in that box.
hour_hand_at() { # <picture> <hour>
    local box
    read -ra box <<<"$(hour_box "$2")"
    count "$1" "${box[@]}" "$BLUE"
}

# Changes the zone when a tick has drawn, so that no tick is under way, and
# checks the tick that follows: its reading, the hour hand at the new hour
# and none at the old one.
change_zone() { # <what it does> <old hour> <new hour> <command...>
    local what=$1 old=$2 new=$3 before line picture hour left
    shift 3
    # Right after a tick has drawn, a second before the next; its line comes
    # right after its drawing.
    before=$(ticks_logged)
    "$OBSERVE" wait-picture "$WIN" next-face "$WORK/before.ppm" 30000 >/dev/null &&
        wait_ticks_past 30 "$before" || {
        bad "no tick before: $what"
        return
    }
    before=$(ticks_logged)
    picture=$WORK/at-$new.ppm
    watch_next_tick "$picture"
    "$@"
    wait_ticks_past 3 "$before" || {
        bad "no tick after: $what"
        return
    }
    line=$(tick_line $((before + 1)))
    if [[ ${line#* } == "$(printf %02d "$new")":00:* ]]; then
        ok "$what: the next tick read ${line#* }"
    else
        bad "$what: the next tick read ${line#* }, not $(printf %02d "$new"):00"
    fi
    picture_of_next_tick || {
        bad "$what: no tick drew the face within 30 s"
        return
    }
    hour=$(hour_hand_at "$picture" "$new")
    left=$(hour_hand_at "$picture" "$old")
    if ((hour >= 3 && left == 0)); then
        ok "$what: the hour hand points to $new ($hour pixels; none where it was)"
    else
        bad "$what: $hour hour-hand pixels at $new, $left still at $old"
    fi
}

replace_link() { # <zone>
    ln -s "$ZONES/Test/$1" /etc/.localtime.new
    mv -T /etc/.localtime.new /etc/localtime
}

require Xvfb xvfb
require zic libc-bin
require strace strace
make_zones
private_etc
ln -sfn "$ZONES/Test/Plus0" /etc/localtime
start_x_session "$WORK" 1024x768
offset=$(($(date -u -d "$(date -u +%F) 03:00:05" +%s) - $(date +%s)))
start_clock_faked "$TICK_LOG" -u TZ FAKETIME="$(printf '%+d' "$offset")" DONT_FAKE_MONOTONIC=1 -- ||
    exit 1
wait_window_and_tick
line=$(tick_line 1)
if [[ ${line#* } == 03:00:* ]]; then
    ok "at UTC+0: the first tick read ${line#* }"
else
    bad "at UTC+0: the first tick read ${line#* }, not 03:00"
fi

# Between changes the ticks take the zone from memory: a watch tells of a
# change, and nothing looks at /etc/localtime (as the C library's tzset
# would on every call).
before=$(ticks_logged)
timeout -s INT 3.5 strace -qq -f -e trace=%file -o "$WORK/idle.strace" -p "$CLOCK_PID" || true
looks=$(grep -c /etc/localtime "$WORK/idle.strace" || true)
ticked=$(($(ticks_logged) - before))
if ((ticked >= 2 && looks == 0)); then
    ok "$ticked ticks without a look at /etc/localtime"
else
    bad "$ticked ticks looked at /etc/localtime $looks times"
fi

change_zone "the link replaced by one to UTC+7" 3 10 replace_link Plus7
change_zone "UTC+3 bound over /etc/localtime" 10 6 mount --bind "$ZONES/Test/Plus3" /etc/localtime
change_zone "UTC-4 bound in its place" 6 23 mount --bind "$ZONES/Test/Minus4" /etc/localtime
((faults == 0))
