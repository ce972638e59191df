#!/usr/bin/env bash
# The README's test command: installs what is missing, then builds the clock
# for Linux, for Windows and for Linux on Debian's other architectures
# (arm64, i386, armhf, ppc64el, s390x, mips64el), and runs every test: the
# Linux build natively and in Xvfb, the Windows one under Wine, the other
# architectures' under qemu, the packages of all of them, the static checks
# and the sanitisers.
#
# The stages below run at the same time (see "Running them"), each with its
# log in build/logs/<stage>.log. A line reports each stage as it ends; at
# the end come the log of every stage that failed and the time of every
# step. The command fails when any stage fails.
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

STAGES=(ci static asan arm64 mingw i386 armhf ppc64el s390x mips64el)

# ctest runs tests by a budget of processors, counting each by its
# PROCESSORS property, and keeps apart those that share a RESOURCE_LOCK;
# the tests wait for events, not for time, so that a loaded machine makes
# them slower, not wrong. Ten stages test at once, so each gets a third of
# the processors (at least two): all of them at full width would hold more
# emulators, servers and programs than the machine has memory for.
CTEST_JOBS=$(($(nproc) / 3))
((CTEST_JOBS >= 2)) || CTEST_JOBS=2

# The Linux build with warnings as errors, its hardening, every ctest test
# (unit, X11 backend, end-to-end, reliability, soak, ...) and the .deb.
stage_ci() {
    step cmake --preset ci
    step batch cmake --build --preset ci
    step scripts/check-hardening.sh build/ci/clock
    step ctest --preset ci -j "$CTEST_JOBS"
    step scripts/check-package.sh build/ci
}

# clang-tidy and cppcheck, over a configuration of the ci preset's own, so
# that they need not wait for the ci build; cppcheck reads the generated
# resource table too.
stage_static() {
    step cmake --preset ci -B build/static
    step cmake --build build/static --target clock_resources
    step batch scripts/static-checks.sh build/static
}

# The Windows build: its unit, backend and end-to-end tests and its
# installer under Wine, the executable's imports, the zip.
stage_mingw() {
    step cmake --preset mingw
    step batch cmake --build --preset mingw
    step ctest --preset mingw -j "$CTEST_JOBS"
    step scripts/check-zip.sh build/mingw
}

# Linux on 64-bit ARM, cross-built: its hardening, its unit, backend and
# end-to-end tests and its .deb under qemu.
stage_arm64() {
    step cmake --preset arm64
    step batch cmake --build --preset arm64
    step scripts/check-hardening.sh build/arm64/clock
    step ctest --preset arm64 -j "$CTEST_JOBS"
    step scripts/check-package.sh build/arm64
}

# The other Linux architectures of Debian, cross-built, each as arm64 is:
# 32-bit x86 and ARM, little-endian POWER, big-endian IBM Z, little-endian
# MIPS.
stage_cross() { # <preset>
    step cmake --preset "$1"
    step batch cmake --build --preset "$1"
    step scripts/check-hardening.sh "build/$1/clock"
    step ctest --preset "$1" -j "$CTEST_JOBS"
    step scripts/check-package.sh "build/$1"
}
stage_i386() { stage_cross i386; }
stage_armhf() { stage_cross armhf; }
stage_ppc64el() { stage_cross ppc64el; }
stage_s390x() { stage_cross s390x; }
stage_mips64el() { stage_cross mips64el; }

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

step() {
    local started=$SECONDS
    echo "=== $*"
    "$@"
    echo "=== $((SECONDS - started)) s: $*"
}

# Builds and static checks, each of which takes every processor, run one at
# a time: ten compilers' worth of them at once would hold more memory than
# the machine has, and thrash. The tests of the stages already built run
# meanwhile.
BATCH_LOCK=$LOGS/batch.lock
batch() { flock "$BATCH_LOCK" nice -n 10 "$@"; }

# Runs a stage with its output in its log, reports it and keeps its status.
# (The stage runs in the background and is waited for: in "( ) || ..." its
# steps would not stop at a failure.)
run_stage() { # <name>
    local started=$SECONDS status=0
    (stage_"$1") >"$LOGS/$1.log" 2>&1 &
    wait $! || status=$?
    echo "$status" >"$LOGS/$1.status"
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
    for pid in "${STAGE_PIDS[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
    exit 130
}

started=$SECONDS
scripts/install-deps.sh test
(($# == 0)) || STAGES=("$@")
for name in "${STAGES[@]}"; do
    declare -F "stage_$name" >/dev/null || {
        echo "test.sh: no stage '$name'; the stages: ${STAGES[*]}" >&2
        exit 2
    }
done
mkdir -p "$LOGS"
for name in "${STAGES[@]}"; do rm -f "$LOGS/$name.log" "$LOGS/$name.status"; done

trap stop_stages INT TERM
set -m
for name in "${STAGES[@]}"; do
    run_stage "$name" &
    STAGE_PIDS+=($!)
done
for pid in "${STAGE_PIDS[@]}"; do wait "$pid" || true; done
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
echo "$((SECONDS - started)) s in all on $(nproc) processors; ${#failed[@]} of ${#STAGES[@]} stages failed"
((${#failed[@]} == 0))
