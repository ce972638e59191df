#!/usr/bin/env bash
# Checks that an ELF executable carries the hardening that Debian expects:
# PIE, full RELRO with BIND_NOW, a non-executable stack, the stack protector
# and fortified libc calls; for 64-bit ARM also return addresses signed with
# pointer authentication (-mbranch-protection). Its branch-target marking
# (BTI) is not checked: Debian 12's C start files carry none, so the linked
# program never has it.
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
if readelf -hW "$binary" | grep -q 'Machine:.*AArch64'; then
    # main calls on, so it signs its return address first.
    check "return addresses signed (PAC)" \
        "aarch64-linux-gnu-objdump -d --no-show-raw-insn '$binary' | awk '/<main>:/ { getline; print }' | grep -w paciasp"
fi
exit $failed
