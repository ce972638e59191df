#!/usr/bin/env bash
# Installs what is missing, builds the clock and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake --preset default
cmake --build --preset default --target clock
exec build/default/clock
