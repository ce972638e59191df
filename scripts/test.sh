#!/usr/bin/env bash
# Installs what is missing, builds the clock and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake --preset ci
cmake --build --preset ci
scripts/check-hardening.sh build/ci/clock
ctest --preset ci
