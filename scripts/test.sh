#!/usr/bin/env bash
# Installs what is missing, builds the clock for Linux, for Windows and for
# Linux on 64-bit ARM, and runs every test: the Linux one natively and in
# Xvfb, the Windows one under Wine, the ARM one under qemu, and the packages
# of all three.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

cmake --preset ci
cmake --build --preset ci
scripts/check-hardening.sh build/ci/clock
scripts/static-checks.sh build/ci
ctest --preset ci
scripts/check-package.sh build/ci

cmake --preset mingw
cmake --build --preset mingw
ctest --preset mingw
scripts/check-zip.sh build/mingw

# Linux on 64-bit ARM, cross-built: its unit, backend and end-to-end tests
# and its .deb under qemu.
cmake --preset arm64
cmake --build --preset arm64
scripts/check-hardening.sh build/arm64/clock
ctest --preset arm64
scripts/check-package.sh build/arm64

# Linux on 64-bit ARM, cross-built: its unit, backend and end-to-end tests
# and its .deb under qemu.
cmake --preset arm64
cmake --build --preset arm64
scripts/check-hardening.sh build/arm64/clock
ctest --preset arm64
scripts/check-package.sh build/arm64

# The unit, backend and end-to-end tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
cmake --preset asan
cmake --build --preset asan
ctest --preset asan -L 'unit|x11|e2e'
