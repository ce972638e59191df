#!/usr/bin/env bash
# The clock's ticks beside xclock's and the floor's, each program in an Xvfb
# of its own with openbox, the program and its server pinned to one
# processor (a processor for each program), all three at once so that they
# share the machine's load; prints one table:
#
#   clock                      this program
#   xclock -analog -update 1   x11-apps, with its second hand
#   floor                      a bare Xlib client, one line a second
#                              (BareXlibClock.cpp)
#
# Columns:
#   delay       from the wall-clock second to the drawing of its face, p50
#               and p99 over <ticks> drawings: the Damage extension reports
#               each drawing to tick_phase (TickPhase.cpp), which reads
#               CLOCK_REALTIME as the report arrives
#   minimised   after the manager has set WM_STATE Iconic: wake-ups/s (the
#               runs in /proc/<pid>/task/*/schedstat), system calls/s (strace,
#               in a second window of the same length), and the client's and
#               the server's processor time in µs/s (schedstat)
#   a tick      the client's and the server's processor time per tick over
#               <seconds> shown after those, with no observer (schedstat; a
#               tick a second), in rounds of whole seconds: between rounds
#               the sessions move to the next processor, so that each
#               program spends as long on each of them (the processors of a
#               virtual machine differ, and the load on them changes), and a
#               round starts half a second after a tick of the clock and
#               once a tick has passed on the new processor
#   server instructions a tick
#               Xvfb under callgrind with the program alone, over <seconds>
#               ticks after its first drawing
#
# Usage: bench/tick_table.sh [build-dir [ticks [seconds]]]
#   (default build/ci, 60 ticks, 20 s); TICK_TABLE_CPUS="12 13 14" picks
#   the processors.
# Needs: xvfb, openbox, strace, valgrind, x11-apps (scripts/install-deps.sh
# bench installs what is missing); the build's clock, bench/bare_xlib_clock,
# bench/tick_phase and tests/e2e/clock_observer.
set -euo pipefail
"$(dirname "$0")/../scripts/install-deps.sh" bench

build=$(realpath "${1:-build/ci}")
ticks=${2:-60}
seconds=${3:-20}
read -r -a cpus <<<"${TICK_TABLE_CPUS:-12 13 14}"
here=$(dirname "$(realpath "$0")")
source "$here/../tests/lib/x_session.sh"
OBSERVE=$build/tests/e2e/clock_observer
PHASE=$build/bench/tick_phase
work=$(mktemp -d)

names=(clock xclock floor)
declare -A label=([clock]="clock" [xclock]="xclock -analog -update 1"
    [floor]="floor (a bare Xlib client, one line a second)")
declare -A title=([clock]=Clock [xclock]=xclock [floor]=bare-xlib-clock)
declare -A command=([clock]="$build/clock" [xclock]="xclock -analog -update 1"
    [floor]="$build/bench/bare_xlib_clock")
declare -A cpu server client wm window display

stop_sessions() {
    local name
    for name in "${names[@]}"; do
        if [[ -n ${client[$name]:-} ]]; then
            signal_child TERM "${client[$name]}" || true
            wait "${client[$name]}" 2>/dev/null || true
        fi
        [[ -z ${wm[$name]:-} ]] || stop_process_group "${wm[$name]}"
        [[ -z ${server[$name]:-} ]] || stop_server "${server[$name]}"
        client[$name]="" wm[$name]="" server[$name]=""
    done
}
trap 'stop_sessions; rm -rf "$work"' EXIT

# start_session <name> [callgrind]: its server on its processor (under
# callgrind when asked), openbox unless under callgrind, then the program on
# the same processor, found by its title.
start_session() {
    local name=$1 dir=$work/$1${2:+-$2} server_command=(Xvfb)
    mkdir -p "$dir"
    [[ -z ${2:-} ]] || server_command=(valgrind --tool=callgrind --callgrind-out-file="$dir/cg"
        --dump-instr=no Xvfb)
    start_display_server "$dir" xvfb taskset -c "${cpu[$name]}" "${server_command[@]}" \
        -screen 0 1024x768x24 -nolisten tcp -noreset
    server[$name]=$SERVER_PID display[$name]=:$SERVER_NUMBER
    export DISPLAY=${display[$name]}
    if [[ -z ${2:-} ]]; then
        start_window_manager "$dir" openbox
        wm[$name]=$WM_PID
    fi
    # shellcheck disable=SC2086 # the command's words
    taskset -c "${cpu[$name]}" ${command[$name]} >"$dir/client.log" 2>&1 &
    client[$name]=$!
    window[$name]=$("$OBSERVE" find-window "${title[$name]}" 60000)
}

# The processor time in ns and the runs of a process, summed over its threads.
task_stat() { cat /proc/"$1"/task/*/schedstat | awk '{ ns += $1; runs += $3 } END { print ns, runs }'; }

# shown <name>: the delays of <ticks> drawings.
shown() {
    local name=$1
    DISPLAY=${display[$name]} "$PHASE" "${window[$name]}" "$ticks" $(((ticks + 30) * 1000)) \
        >"$work/$name/phase" || echo "${0##*/}: $name drew fewer than $ticks times" >&2
}

# pin <name> <processor>: the program and its server, every thread.
pin() {
    taskset -a -p -c "$2" "${client[$1]}" >/dev/null
    taskset -a -p -c "$2" "${server[$1]}" >/dev/null
}

# Sleeps to half a second past the wall clock's second, and n seconds more.
sleep_to_half() {
    local now=${EPOCHREALTIME/./}
    local left=$(((1500000 - now % 1000000) % 1000000 + 1000000 * $1))
    sleep "$((left / 1000000)).$(printf %06d $((left % 1000000)))"
}

# rounds: with no observer asking the servers for anything, the processor
# time of each client and server over <seconds>, in one round on each
# processor for each program, or two when that gives rounds of 5 s or more.
rounds() {
    local count=${#cpus[@]} round name i r c1 s1 runs
    ((seconds / (2 * count) < 5)) || count=$((2 * count))
    round=$((seconds / count))
    ((round >= 1)) || round=1
    declare -A c0 s0 cns sns
    for name in "${names[@]}"; do cns[$name]=0 sns[$name]=0; done
    for ((r = 0; r < count; r++)); do
        for i in "${!names[@]}"; do
            pin "${names[$i]}" "${cpus[$(((i + r) % ${#cpus[@]}))]}"
        done
        sleep_to_half 1
        for name in "${names[@]}"; do
            read -r "c0[$name]" runs < <(task_stat "${client[$name]}")
            read -r "s0[$name]" runs < <(task_stat "${server[$name]}")
        done
        sleep_to_half $((round - 1))
        for name in "${names[@]}"; do
            read -r c1 runs < <(task_stat "${client[$name]}")
            read -r s1 runs < <(task_stat "${server[$name]}")
            cns[$name]=$((cns[$name] + c1 - c0[$name]))
            sns[$name]=$((sns[$name] + s1 - s0[$name]))
        done
    done
    for name in "${names[@]}"; do
        echo "${cns[$name]} ${sns[$name]} $((count * round))" >"$work/$name/shown"
    done
    for i in "${!names[@]}"; do pin "${names[$i]}" "${cpu[${names[$i]}]}"; done
}

# minimised <name>: once the manager has iconified the window and a second
# has passed, the wake-ups and processor time over <seconds>, then the
# system calls over as long again.
minimised() {
    local name=$1 dir=$work/$1 c0 c1 s0 s1 r0 r1 runs
    DISPLAY=${display[$name]} "$OBSERVE" iconify "${window[$name]}"
    DISPLAY=${display[$name]} "$OBSERVE" wait-wm-state "${window[$name]}" Iconic 10000 ||
        echo "${0##*/}: $name did not become Iconic" >&2
    sleep 1
    read -r c0 r0 < <(task_stat "${client[$name]}")
    read -r s0 runs < <(task_stat "${server[$name]}")
    sleep "$seconds"
    read -r c1 r1 < <(task_stat "${client[$name]}")
    read -r s1 runs < <(task_stat "${server[$name]}")
    strace -f -qq -c -o "$dir/strace" -p "${client[$name]}" &
    local tracer=$!
    sleep "$seconds"
    signal_child INT "$tracer" || true
    wait "$tracer" 2>/dev/null || true
    echo "$((r1 - r0)) $(awk '$NF == "total" { print $4 }' "$dir/strace") $((c1 - c0)) $((s1 - s0))" \
        >"$dir/minimised"
}

# instructions <name>: the server's instructions over <seconds> ticks.
instructions() {
    local name=$1 dir=$work/$1-callgrind
    DISPLAY=${display[$name]} "$PHASE" "${window[$name]}" 2 60000 >/dev/null || true
    callgrind_control -z "${server[$name]}" >/dev/null 2>&1
    sleep "$seconds"
    callgrind_control -d "${server[$name]}" >/dev/null 2>&1
    awk '/^(summary|totals):/ { print $2; exit }' "$dir"/cg.* >"$dir/count"
}

# at_once <step>: the step for every program at the same time.
at_once() {
    local name jobs=()
    for name in "${names[@]}"; do
        "$1" "$name" &
        jobs+=($!)
    done
    wait "${jobs[@]}"
}

for i in "${!names[@]}"; do cpu[${names[$i]}]=${cpus[$((i % ${#cpus[@]}))]}; done
for name in "${names[@]}"; do start_session "$name"; done
at_once shown
rounds
at_once minimised
stop_sessions
for name in "${names[@]}"; do start_session "$name" callgrind; done
at_once instructions

# percentile <file> <p>: the value of rank ceil(p n / 100), in ms.
percentile() {
    sort -n "$1" | awk -v p="$2" '{ v[NR] = $1 } END { r = int((p * NR + 99) / 100); printf "%.1f", v[r] / 1000 }'
}

commit=$(git -C "$here" rev-parse --short HEAD)
git -C "$here" diff --quiet HEAD || commit+=" with changes"
echo "commit $commit, $(date +%F), $(nproc) processors, the programs on ${cpus[*]} in turn; $ticks ticks shown, $seconds s measured shown and minimised"
echo
echo "| | delay from the wall-clock second to its face, p50 / p99 | while minimised: wake-ups/s, calls/s; client + server µs/s | client + server µs a tick | server instructions a tick |"
echo "|---|---|---|---|---|"
declare -A per_tick
for name in "${names[@]}"; do
    dir=$work/$name
    read -r cns sns n <"$dir/shown"
    read -r runs calls mcns msns <"$dir/minimised"
    per_tick[$name]=$(awk -v c="$cns" -v s="$sns" -v n="$n" 'BEGIN { printf "%.0f", (c + s) / n / 1000 }')
    tick=$(awk -v c="$cns" -v s="$sns" -v n="$n" 'BEGIN { printf "%.0f + %.0f", c / n / 1000, s / n / 1000 }')
    asleep=$(awk -v r="$runs" -v k="${calls:-0}" -v c="$mcns" -v s="$msns" -v n="$seconds" \
        'BEGIN { printf "%.1f, %.1f; %.0f + %.0f", r / n, k / n, c / n / 1000, s / n / 1000 }')
    count=$(cat "$work/$name-callgrind/count" 2>/dev/null || echo 0)
    count=$(awk -v n="${count//,/}" -v s="$seconds" 'BEGIN { printf "%.1fk", n / s / 1000 }')
    delay="$(percentile "$dir/phase" 50) / $(percentile "$dir/phase" 99) ms"
    [[ $name != floor ]] || delay="–"
    echo "| ${label[$name]} | $delay | $asleep | $tick | $count |"
done
echo
awk -v c="${per_tick[clock]}" -v f="${per_tick[floor]}" -v x="${per_tick[xclock]}" \
    'BEGIN { printf "client + server a tick: the clock %.2fx the floor'"'"'s, xclock %.2fx\n", c / f, x / f }'
