#!/usr/bin/env bash
# Static checks over our sources: clang-tidy with the checks in .clang-tidy
# (tests/.clang-tidy adjusts them for the tests) and cppcheck. Both read the
# compile commands of a configured build; any finding fails the run.
#
#   scripts/static-checks.sh build/ci
#
# The Win32 backend does not build here, so cppcheck alone reads it, with
# the Windows library description and _WIN32 defined.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 1 ]; then
    echo "usage: $0 <build-dir with compile_commands.json>" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
database=$build/compile_commands.json
if [ ! -f "$database" ]; then
    echo "static-checks: no $database; configure the build first" >&2
    exit 2
fi
jobs=$(nproc)
for tool in clang-tidy cppcheck; do
    command -v "$tool" >/dev/null || { echo "static-checks: $tool is missing" >&2; exit 2; }
done

# Our sources in the database; the generated resource table is not ours.
quoted_root=$(printf '%s' "$root" | sed 's/[][\.*^$+?(){}|]/\\&/g')
ours="^$quoted_root/((app|bench|clock|tests|vcl|window|platform/null|platform/x11)/|platform/[^/]+\.cpp$)"

failed=0
started=$(date +%s.%N)

echo "static-checks: clang-tidy ($jobs jobs)"
if command -v run-clang-tidy >/dev/null; then
    run-clang-tidy -quiet -j "$jobs" -p "$build" "$ours" >"$build/clang-tidy.log" 2>&1 || failed=1
else
    python3 -c 'import json, re, sys
for entry in json.load(open(sys.argv[1])):
    if re.search(sys.argv[2], entry["file"]):
        print(entry["file"])' "$database" "$ours" |
        xargs -P "$jobs" -n 1 clang-tidy --quiet -p "$build" >"$build/clang-tidy.log" 2>&1 ||
        failed=1
fi
# Findings only: not the commands, nor the counts of what was filtered out.
sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E '(warning|error): ' || true
tidied=$(date +%s.%N)

cppcheck_common=(--enable=warning,style,performance,portability --inline-suppr --error-exitcode=1
                 --std=c++20 --quiet --suppressions-list="$root/scripts/cppcheck-suppressions.txt"
                 "--template={file}:{line}:{column}: {severity}: {message} [{id}]")

echo "static-checks: cppcheck"
# x11_loop_test.cpp stops cppcheck 2.10 with an internal error on its chrono
# literals (5s, 200ms as call arguments); clang-tidy still reads it.
cppcheck "${cppcheck_common[@]}" --project="$database" -j "$jobs" \
    --library=posix --library=googletest \
    -i "$build" -i "$root/tests/x11/x11_loop_test.cpp" || failed=1

echo "static-checks: cppcheck, Win32 backend"
cppcheck "${cppcheck_common[@]}" --library=windows -D_WIN32 -DWIN32 -I "$root" \
    "$root"/platform/win32/*.cpp || failed=1
finished=$(date +%s.%N)

awk -v a="$started" -v b="$tidied" -v c="$finished" \
    'BEGIN { printf "static-checks: clang-tidy %.1f s, cppcheck %.1f s\n", b - a, c - b }'
if [ "$failed" -ne 0 ]; then
    echo "static-checks: FAILED (clang-tidy log: $build/clang-tidy.log)" >&2
    exit 1
fi
echo "static-checks: no findings"
