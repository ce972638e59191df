#!/usr/bin/env bash
# Checks that an ELF executable carries the hardening that Debian expects:
# PIE, full RELRO with BIND_NOW, a non-executable stack, the stack protector
# and fortified libc calls.
set -euo pipefail
binary=${1:?usage: $0 path/to/executable}
failed=0
check() {
    if eval "$2" >/dev/null; then echo "hardening: $1: yes"; else echo "hardening: $1: NO"; failed=1; fi
}
check "PIE" "readelf -hW '$binary' | grep 'Type:.*DYN'"
check "full RELRO" "readelf -lW '$binary' | grep GNU_RELRO && readelf -dW '$binary' | grep 'BIND_NOW'"
check "non-executable stack" "readelf -lW '$binary' | grep GNU_STACK | grep -v RWE"
check "stack protector" "readelf -sW --dyn-syms '$binary' | grep __stack_chk_fail"
check "fortified calls" "readelf -sW --dyn-syms '$binary' | grep '__[a-z]*_chk@'"
exit $failed
