# What every test script uses, with no state and no trap, so that a driver
# sources it first, to read its arguments: the usage, the arguments, the
# programs it needs, one wait with a deadline, the end of a child and of a
# process group. Sourced also by tests/lib/x_session.sh (so by every driver
# and by tests/lib/desktops.sh).
#
# Provides:
#   usage                         the "Usage:" paragraph of the script's
#                                 header on standard error, then exit 2
#   take_arguments <variable>... -- <arguments...>
#                                 sets the variables to the arguments, in
#                                 order, each a path made absolute; one named
#                                 with a trailing = takes its argument as it
#                                 stands; any other number of them: usage
#   require <program> <package>   ends the script when the program is missing
#   wait_until <seconds> <command...>
#                                 polls the command until it succeeds; fails
#                                 at the deadline
#   wait_for_exit <pid> <timeout-ms>
#                                 the child's end, its status in EXIT_STATUS
#   stop_process_group <leader>   SIGTERM to the group, SIGKILL after 3 s
#   is_child <pid>                whether the pid still names a child of
#                                 this shell (a zombie counts)
#   signal_child <signal> <pid>   the signal, if the pid names a child of
#                                 this shell; else nothing and failure

# The paragraph ends at a bare "#", at "Needs:" or with the comment.
usage() {
    awk '/^# Usage:/ { on = 1 }
         on && (/^#$/ || /^# Needs:/ || !/^#/) { exit }
         on { sub(/^# ?/, ""); print }' "$0" >&2
    exit 2
}

take_arguments() { # <variable>... -- <arguments...>
    local names=() name path
    while [[ $1 != -- ]]; do
        names+=("$1")
        shift
    done
    shift
    (($# == ${#names[@]})) || usage
    for name in "${names[@]}"; do
        if [[ $name == *= ]]; then
            printf -v "${name%=}" %s "$1"
        else
            path=$(realpath "$1") || exit 2
            printf -v "$name" %s "$path"
        fi
        shift
    done
}

# A driver that keeps a tally of failures (failed) counts the missing program.
require() { # <program> <package>
    command -v "$1" >/dev/null || {
        echo "${0##*/}: $1 is missing: apt-get install $2" >&2
        failed=$((${failed:-0} + 1))
        exit 1
    }
}

# A pid kept from $! names its process until the process has ended and
# been waited for, which bash does at once; then the pid is free again, and
# on a busy machine all of them come round within a minute (here 32768 and
# 600 new processes a second in the test command). A signal sent to a kept
# pid later could end someone else's program, another test's X server for
# one; so it goes to a child of this shell only.
is_child() { # <pid>
    local line fields
    read -r line 2>/dev/null <"/proc/$1/stat" || return 1
    read -ra fields <<<"${line##*) }" # state, parent, ...
    [[ ${fields[1]} == "$BASHPID" ]]
}
signal_child() { # <signal> <pid>
    is_child "$2" && kill "-$1" "$2" 2>/dev/null
}

# For what has no event to wait for (a file that another process writes, a
# process's end that is no child's).
wait_until() { # <seconds> <command...>
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# Waits for a child of this shell to end and sets EXIT_STATUS; fails when
# it outlives the time. The deadline is a timer process: wait -n returns at
# the first of the two to end. (The timer is killed with SIGKILL: before it
# runs sleep, it is a copy of this shell, whose traps would end the script.)
wait_for_exit() { # <pid> <timeout-ms>
    local timer ended="" status=0 seconds
    seconds=$(($2 / 1000)).$(printf %03d $(($2 % 1000)))
    sleep "$seconds" &
    timer=$!
    # A child that ended before wait -n is no job of it any more; wait
    # <pid> still has its status.
    wait -n -p ended "$1" "$timer" 2>/dev/null || status=$?
    if [[ -z $ended ]] && ! is_child "$1"; then
        ended=$1 status=0
        wait "$1" || status=$?
    fi
    [[ $ended == "$1" ]] || return 1
    signal_child KILL "$timer" || true
    wait "$timer" 2>/dev/null || true
    EXIT_STATUS=$status
}

# Whether a process of the group still runs; the leader, this shell's
# child, stays a zombie until it is waited for and does not count.
group_running() { # <process group>
    local stat line fields
    for stat in /proc/[0-9]*/stat; do
        read -r line 2>/dev/null <"$stat" || continue
        read -ra fields <<<"${line##*) }" # state, parent, group, ...
        [[ ${fields[2]} == "$1" && ${fields[0]} != Z ]] && return 0
    done
    return 1
}
group_ended() { ! group_running "$1"; } # <process group>

# A manager may take its time over SIGTERM, or ignore it (fluxbox at
# times): the group gets a moment, then SIGKILL.
stop_process_group() { # <leader>
    kill -TERM -- "-$1" 2>/dev/null || true
    wait_until 3 group_ended "$1" || kill -KILL -- "-$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
