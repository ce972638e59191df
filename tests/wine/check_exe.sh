#!/usr/bin/env bash
# Checks that a cross-built executable is a GUI-subsystem program (no console
# window) that needs no DLL beyond those every Windows has.
#
# Usage: check_exe.sh <objdump> <program.exe>
set -euo pipefail
objdump=$1 exe=$2
headers=$("$objdump" -p "$exe")
status=0
if ! grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers"; then
    echo "FAIL  $exe is not a Windows GUI program:" >&2
    grep '^Subsystem' <<<"$headers" >&2 || true
    status=1
fi
while read -r dll; do
    case "${dll,,}" in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll) echo "ok    imports $dll" ;;
    *) echo "FAIL  imports $dll, which Windows does not ship" >&2; status=1 ;;
    esac
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
exit "$status"
