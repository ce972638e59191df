#!/usr/bin/env bash
# Counts the instructions that one tick on the null backend executes, and
# those of its six clock samples alone, from the difference of two runs of
# tick_count (0 rounds and <rounds>). An x86-64 program is counted under
# valgrind (callgrind); one of another architecture under qemu's user mode,
# from its log of translated blocks and their runs, which also tells how
# many of them are in the extended arithmetic (vcl/SoftExtended: the soft
# type's sine and cosine; its products and sums are inlined) or, on i386, in
# the C library's long double sine and cosine.
#
# Usage: count_instructions.sh <build-dir>/bench/tick_count [rounds, 100]
# Needs: valgrind (x86-64); qemu-user and python3 (the others).
set -euo pipefail
PROGRAM=$(realpath "${1:?usage: $0 <build-dir>/bench/tick_count [rounds]}")
ROUNDS=${2:-100}
source "$(dirname "$(realpath "$0")")/../tests/lib/program.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/clock-count.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

callgrind_count() { # <mode> <rounds>
    valgrind --tool=callgrind --callgrind-out-file="$WORK/cg" "$PROGRAM" "$1" "$2" \
        >/dev/null 2>"$WORK/cg.err"
    sed -n 's/.*Collected : //p' "$WORK/cg.err"
}

# The in_asm entries give each translated block's function and instruction
# count; the exec entries, one for each run of a block (nochain), its runs.
QEMU_COUNT=$(cat <<'PY'
import collections, re, sys
def count(path):
    size, owner, runs, name, start = {}, {}, collections.Counter(), None, None
    for line in open(path, errors="replace"):
        if line.startswith("IN:"):
            name, start = line[3:].strip() or "?", None
        elif name is not None and re.match(r"0x[0-9a-f]+:", line):
            if start is None:
                start = int(line.split(":")[0], 16)
                size[start], owner[start] = 0, name
            size[start] += 1
        elif line.startswith("Trace "):
            runs[int(line.split("/")[1], 16)] += 1
            name = None
        elif not line.strip():
            name = None
    by = collections.Counter()
    for pc, n in runs.items():
        by[owner.get(pc, "?")] += n * size.get(pc, 0)
    return by
base, run, rounds = count(sys.argv[1]), count(sys.argv[2]), int(sys.argv[3])
soft = re.compile(r"SoftExtended|soft_extended|SineOrCosine|Series|Reduce")
trig = re.compile(r"^(__kernel_(rem_pio2|sincosl|sinl|cosl)|__ieee754_rem_pio2l|__?sinl|__?cosl|s?i?n?cosf64x|sinf64x|__scalbn)$")
parts = collections.Counter()
for name, n in run.items():
    part = "soft" if soft.search(name) else "trig" if trig.match(name) else "rest"
    parts[part] += (n - base.get(name, 0)) / rounds
total = sum(parts.values())
print(f"{total:.0f} {parts['soft']:.0f} {parts['trig']:.0f}")
PY
)

qemu_count() { # <mode> <rounds>: prints total, soft extended, C library sin/cos
    local n
    for n in 0 "$2"; do
        "${EMULATOR[@]}" -d in_asm,exec,nochain -D "$WORK/log.$n" "$PROGRAM" "$1" "$n" >/dev/null
    done
    python3 -c "$QEMU_COUNT" "$WORK/log.0" "$WORK/log.$2" "$2"
}

arch=$(program_multiarch "$PROGRAM") || arch=unknown
case $arch in
x86_64-linux-gnu)
    echo "x86-64, callgrind, instructions per round of $ROUNDS:"
    for mode in samples tick; do
        base=$(callgrind_count "$mode" 0) run=$(callgrind_count "$mode" "$ROUNDS")
        printf '  %-8s %8d\n' "$mode" $(((${run//,/} - ${base//,/}) / ROUNDS))
    done
    ;;
*)
    # qemu with its options for the architecture (tests/lib/program.sh):
    # the library tree where multiarch has none, a MIPS CPU that honours
    # the rounding mode.
    program_emulator "$PROGRAM" && ((${#EMULATOR[@]} > 0)) || {
        echo "count_instructions.sh: no emulator known for $PROGRAM ($arch)" >&2
        exit 1
    }
    echo "$arch, qemu's log, instructions per round of $ROUNDS:"
    printf '  %-8s %8s  %s\n' "" total "in the extended arithmetic (vcl/SoftExtended) / in the C library's sin and cos"
    for mode in samples tick; do
        read -r total soft trig <<<"$(qemu_count "$mode" "$ROUNDS")"
        printf '  %-8s %8d  %d (%d%%) / %d (%d%%)\n' "$mode" "$total" "$soft" \
            $((100 * soft / total)) "$trig" $((100 * trig / total))
    done
    ;;
esac
