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

# clang-tidy's verdicts are kept as ccache keeps objects: a file whose key
# (scripts/tidy-keys.py: the tools, the configuration, the preprocessed
# text) had no finding before, in this clone or another, is not checked
# again. CLOCK_TIDY_CACHE=OFF checks every file.
tidy_cache=${XDG_CACHE_HOME:-$HOME/.cache}/clock-tidy
mkdir -p "$tidy_cache" "$build/clang-tidy"
rm -f "$build/clang-tidy"/*.log "$build/clang-tidy.log"
python3 "$root/scripts/tidy-keys.py" "$database" "$root" "$ours" "$jobs" >"$build/tidy-keys.txt"
[[ -s $build/tidy-keys.txt ]] || { echo "static-checks: none of our files in $database" >&2; exit 2; }
todo=()
known=0
while read -r key file; do
    if [[ ${CLOCK_TIDY_CACHE:-ON} != OFF && -e $tidy_cache/$key ]]; then
        known=$((known + 1))
    else
        todo+=("$key" "$file")
    fi
done <"$build/tidy-keys.txt"
echo "static-checks: clang-tidy, $((known + ${#todo[@]} / 2)) files: $known known clean ($tidy_cache), $((${#todo[@]} / 2)) to check ($jobs jobs)"
# Each file's output in clang-tidy/<key>.log; its key is kept when clang-tidy
# passed it with no finding.
# shellcheck disable=SC2016 # the script is sh -c's single-quoted argument
((${#todo[@]} == 0)) || printf '%s\0' "${todo[@]}" | xargs -0 -n 2 -P "$jobs" sh -c '
    if clang-tidy --quiet -p "$0" "$3" >"$0/clang-tidy/$2.log" 2>&1 &&
        ! grep -Eq "(warning|error): " "$0/clang-tidy/$2.log"; then
        touch "$1/$2"
    else
        exit 1
    fi' "$build" "$tidy_cache" || failed=1
cat "$build/clang-tidy"/*.log >"$build/clang-tidy.log" 2>/dev/null || true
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
