#!/usr/bin/env bash
# Installs what is missing, builds the clock for Linux and for Windows, and
# runs every test: the Linux one natively and in Xvfb, the Windows one under
# Wine, and the packages of both.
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

# The unit, backend and end-to-end tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
cmake --preset asan
cmake --build --preset asan
ctest --preset asan -L 'unit|x11|e2e'
