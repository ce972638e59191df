#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's prefix, making the
# prefix first when there is none. ctest runs the cross-built test
# executables through it (CMAKE_CROSSCOMPILING_EMULATOR).
#
# Usage: wine.sh <program.exe> [arguments]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/wine-env.sh"
prepare_wine_prefix
exec "$WINE" "$@"
