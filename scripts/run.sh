#!/usr/bin/env bash
# Installs what is missing, builds the clock and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake --preset release
cmake --build --preset release --target clock
echo "run.sh: starting build/release/clock; close its window, or press Ctrl+C here, to stop it"
exec build/release/clock
