#!/usr/bin/env bash
# The README's test command: installs what is missing, then builds the clock
# for Linux, for Windows and for Linux on Debian's other architectures
# (arm64, i386, armhf, armel, ppc64el, s390x, mips64el), and runs every
# test: the Linux build natively and in Xvfb, the Windows one under Wine,
# the other architectures' under qemu, the packages of all of them, the
# static checks and the sanitisers.
#
# The stages below run at the same time (see "Running them"), each with its
# log in build/logs/<stage>.log. A line reports each stage as it ends, and
# every 30 s (CLOCK_PROGRESS_EVERY) a line tells what each stage that still
# runs is doing; at the end come the log of every stage that failed and the
# time of every step. The command fails when any stage fails.
#
#   scripts/test.sh              every stage
#   scripts/test.sh ci mingw     those stages alone
set -euo pipefail
cd "$(dirname "$0")/.."

# --- The stages: a function each, and its name in STAGES ---
#
# A new stage is a function stage_<name> and its name in STAGES.
# A stage runs its steps in order and stops at the first that fails. `step`
# times a step; `batch` runs it at a lower priority, so that compilers and
# clang-tidy leave the processor to the tests of the other stages, which
# wait for the program's ticks.

STAGES=(ci static asan arm64 mingw i386 armhf armel ppc64el s390x mips64el debian)

# ctest runs tests by a budget of processors, counting each by its
# PROCESSORS property, and keeps apart those that share a RESOURCE_LOCK;
# the tests wait for events, not for time, so that a loaded machine makes
# them slower, not wrong. Eleven stages test at once, so each gets a third
# of the processors (at least two): all of them at full width would hold
# more emulators, servers and programs than the machine has memory for.
CTEST_JOBS=$(($(nproc) / 3))
((CTEST_JOBS >= 2)) || CTEST_JOBS=2

# A Linux build of a preset: configured, built, its hardening, its ctest
# tests and its .deb; then the program and the .deb built again elsewhere,
# which must be the same bytes.
stage_linux() { # <preset>
    step cmake --preset "$1"
    step batch cmake --build --preset "$1"
    step scripts/check-hardening.sh "build/$1/clock"
    step ctest --preset "$1" -j "$CTEST_JOBS"
    step scripts/check-package.sh "build/$1"
    step batch scripts/check-reproducible.sh "$1"
}

# The Linux build with warnings as errors and every ctest test (unit, X11
# backend, end-to-end, reliability, soak, ...).
stage_ci() { stage_linux ci; }

# clang-tidy and cppcheck, over a configuration of the ci preset's own, so
# that they need not wait for the ci build; cppcheck reads the generated
# resource table too.
stage_static() {
    step cmake --preset ci -B build/static
    step cmake --build build/static --target clock_resources
    step batch scripts/static-checks.sh build/static
}

# The Windows build: its unit, backend and end-to-end tests and its
# installer under Wine, the executable's imports, the zip; then Clock.exe,
# the zip and the installer built again elsewhere, the same bytes.
stage_mingw() {
    step cmake --preset mingw
    step batch cmake --build --preset mingw
    step ctest --preset mingw -j "$CTEST_JOBS"
    step scripts/check-zip.sh build/mingw
    step batch scripts/check-reproducible.sh mingw
}

# Debian's other Linux architectures, cross-built, their unit, backend and
# end-to-end tests and their .deb under qemu: 64-bit ARM, 32-bit x86 and
# ARM (hard and soft float), little-endian POWER, big-endian IBM Z,
# little-endian MIPS.
stage_arm64() { stage_linux arm64; }
stage_i386() { stage_linux i386; }
stage_armhf() { stage_linux armhf; }
stage_armel() { stage_linux armel; }
stage_ppc64el() { stage_linux ppc64el; }
stage_s390x() { stage_linux s390x; }
stage_mips64el() { stage_linux mips64el; }

# The Debian source package, built by dpkg-buildpackage for this machine's
# architecture and checked by lintian; the installed package's autopkgtest
# (null runner), which must fail on a package whose program opens no
# window, and on one whose clock shows the time of the run.
stage_debian() {
    step batch scripts/check-debian.sh build
    step scripts/check-debian.sh test
    step tests/lib/must_fail.sh 'FAIL  the program ended with status 0 before a window titled "Clock" showed' \
        tests/debian/broken-program.sh no-window
    step tests/lib/must_fail.sh 'FAIL  the face at 10:10:30 within 60 s' tests/debian/broken-program.sh real-time
}

# The unit, backend and end-to-end tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
stage_asan() {
    step cmake --preset asan
    step batch cmake --build --preset asan
    step ctest --preset asan -j "$CTEST_JOBS" -L 'unit|x11|e2e'
}

# --- Running them ---
#
# The stages run at once, each in a process group of its own with its log;
# what runs beside what inside a stage is ctest's business (-j, PROCESSORS,
# RESOURCE_LOCK).

LOGS=build/logs

# A step also leaves its start and its command in <stage>.step, for the
# progress lines.
step() {
    local started=$SECONDS
    echo "=== $*"
    echo "$(date +%s) $*" >"$LOGS/$STAGE.step"
    "$@"
    echo "=== $((SECONDS - started)) s: $*"
}

# Builds and static checks, each of which takes every processor, run one at
# a time: ten compilers' worth of them at once would hold more memory than
# the machine has, and thrash. The tests of the stages already built run
# meanwhile.
#
# They take their turns in BUILD_ORDER: first the stages whose tests take
# longest, last the static checks, which no test waits for. Each stage
# holds its turn file locked (taken here before the stages start, so that
# none can miss another's) until its build has run or the stage has ended;
# a build waits for the turns before its own. <stage>.waiting is there
# while a stage waits; its .step then starts again with the build.
BUILD_ORDER=(ci mingw debian asan arm64 i386 armhf armel ppc64el s390x mips64el static)
BATCH_LOCK=$LOGS/batch.lock
declare -A TURN_FD
take_turns() {
    local name fd
    for name in "${STAGES[@]}"; do
        exec {fd}>"$LOGS/$name.turn"
        flock -x "$fd"
        TURN_FD[$name]=$fd
    done
}
wait_turn() {
    local name
    for name in "${BUILD_ORDER[@]}"; do
        [[ $name != "$STAGE" ]] || return 0
        [[ -z ${TURN_FD[$name]:-} ]] || flock -s "$LOGS/$name.turn" true
    done
}
end_turn() { flock -u "${TURN_FD[$1]}"; }
batch() {
    touch "$LOGS/$STAGE.waiting"
    wait_turn
    (
        flock 9
        rm -f "$LOGS/$STAGE.waiting"
        echo "$(date +%s) batch $*" >"$LOGS/$STAGE.step"
        nice -n 10 "$@" 9>&-
    ) 9>"$BATCH_LOCK"
    end_turn "$STAGE"
}

# Runs a stage with its output in its log, reports it and keeps its status.
# (The stage runs in the background and is waited for: in "( ) || ..." its
# steps would not stop at a failure.)
run_stage() { # <name>
    local started=$SECONDS status=0
    # The stage in this one's process group, which an interrupt ends.
    set +m
    (STAGE=$1 && stage_"$1") >"$LOGS/$1.log" 2>&1 &
    wait $! || status=$?
    echo "$status" >"$LOGS/$1.status"
    end_turn "$1"
    rm -f "$LOGS/$1.step" "$LOGS/$1.waiting"
    if ((status == 0)); then
        echo "PASS  $1 ($((SECONDS - started)) s)"
    else
        echo "FAIL  $1 ($((SECONDS - started)) s, status $status): $LOGS/$1.log"
    fi
}

STAGE_PIDS=()
# set -m: each stage in a process group of its own, so that an interrupt
# ends it with everything it started.
stop_stages() {
    local pid
    for pid in "${STAGE_PIDS[@]}" "${PROGRESS_PID:-}"; do
        [[ -z $pid ]] || kill -TERM -- "-$pid" 2>/dev/null || true
    done
    exit 130
}

# One line for what runs now: each stage that has not ended with its step,
# how long that step has run, and what its log tells of it (ninja's "[N/M]",
# ctest's "N/M Test"); then the step that has run longest. One plain line
# at a time, for a terminal and a CI log alike.
describe_stage() { # <name>: prints "<name>: <step> (<seconds> s<, detail>)"
    local name=$1 since command detail="" last
    read -r since command <"$LOGS/$name.step" 2>/dev/null || { echo "$name: starting"; return; }
    command=${command#batch }
    if [[ -e $LOGS/$name.waiting ]]; then
        detail=", waiting for the builds' turn"
    elif [[ $command == ctest* ]]; then
        last=$(grep -Eo '^ *[0-9]+/[0-9]+ Test +#' "$LOGS/$name.log" | tail -n 1 | tr -d ' ')
        last=${last%%Test*}
        detail=", ${last%/*} of ${last#*/} tests done"
        [[ -n $last ]] || detail=", no test done yet"
    elif [[ $command == "cmake --build"* ]]; then
        last=$(grep -Eo '^\[[0-9]+/[0-9]+\]' "$LOGS/$name.log" | tail -n 1 | tr -d '[]')
        [[ -z $last ]] || detail=", ${last%/*} of ${last#*/} build steps"
    fi
    echo "$name: $command ($(($(date +%s) - since)) s$detail)"
}
report_progress() {
    local name line lines=() longest="" longest_s=-1 since command
    for name in "${STAGES[@]}"; do
        [[ ! -e $LOGS/$name.status ]] || continue
        lines+=("$(describe_stage "$name")")
        if [[ ! -e $LOGS/$name.waiting ]] && read -r since command <"$LOGS/$name.step" 2>/dev/null &&
            (($(date +%s) - since > longest_s)); then
            longest_s=$(($(date +%s) - since)) longest="${command#batch } ($name)"
        fi
    done
    ((${#lines[@]} > 0)) || return 0
    line=$(printf '%s; ' "${lines[@]}")
    echo "... $((SECONDS - started)) s, ${#lines[@]} of ${#STAGES[@]} stages running: ${line%; }${longest:+; the longest running step: $longest, $longest_s s}"
}
PROGRESS_EVERY=${CLOCK_PROGRESS_EVERY:-30}
report_every() { while sleep "$PROGRESS_EVERY"; do report_progress; done; }

started=$SECONDS
scripts/install-deps.sh test
# The one date of every build, which the packages' files take: the last
# commit's, so that two builds of a commit make the same bytes.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
(($# == 0)) || STAGES=("$@")
for name in "${STAGES[@]}"; do
    declare -F "stage_$name" >/dev/null || {
        echo "test.sh: no stage '$name'; the stages: ${STAGES[*]}" >&2
        exit 2
    }
done
mkdir -p "$LOGS"
for name in "${STAGES[@]}"; do
    rm -f "$LOGS/$name".{log,status,step,waiting,turn}
done

echo "test.sh: ${#STAGES[@]} stages at once (${STAGES[*]}), their logs in $LOGS/; a line every $PROGRESS_EVERY s tells what runs"
trap stop_stages INT TERM
take_turns
set -m
for name in "${STAGES[@]}"; do
    run_stage "$name" &
    STAGE_PIDS+=($!)
done
report_every &
PROGRESS_PID=$!
for pid in "${STAGE_PIDS[@]}"; do wait "$pid" || true; done
kill -TERM -- "-$PROGRESS_PID" 2>/dev/null || true
wait "$PROGRESS_PID" 2>/dev/null || true
set +m
trap - INT TERM

failed=()
for name in "${STAGES[@]}"; do
    [[ $(cat "$LOGS/$name.status" 2>/dev/null) == 0 ]] || failed+=("$name")
done
for name in "${failed[@]}"; do
    echo
    echo "----- $LOGS/$name.log"
    cat "$LOGS/$name.log" 2>/dev/null || echo "(no log)"
done
echo
echo "Steps, in seconds:"
for name in "${STAGES[@]}"; do
    sed -n "s/^=== \([0-9]* s\): /  $name  \1  /p" "$LOGS/$name.log"
done
echo
echo "Tests, by stage (ctest's summaries and the check scripts' tallies):"
for name in "${STAGES[@]}"; do
    grep -E 'tests passed, [0-9]+ tests? failed out of|^[0-9]+ passed, [0-9]+ failed' \
        "$LOGS/$name.log" 2>/dev/null | sed "s/^/  $name  /" || true
done
# Last, where a log shown whole above may be cut: what failed, in brief.
for name in "${failed[@]}"; do
    echo
    echo "What failed in $name (its log: $LOGS/$name.log):"
    grep -E 'FAIL|\((Failed|Timeout|SEGFAULT|Subprocess aborted|Child aborted)\)' "$LOGS/$name.log" 2>/dev/null |
        head -n 25 | sed 's/^/  /' || true
    echo "  its last lines:"
    tail -n 12 "$LOGS/$name.log" 2>/dev/null | sed 's/^/    /' || true
done
echo "$((SECONDS - started)) s in all on $(nproc) processors; ${#failed[@]} of ${#STAGES[@]} stages failed"
((${#failed[@]} == 0))
