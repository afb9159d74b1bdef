#!/usr/bin/env bash
# Runs a Windows program under wine, headless and without wine's debug
# output, in the wine prefix given first (scripts/test-windows.sh prepares
# it). The build uses this as its cross-compiling emulator, so CTest runs the
# test programs through it.
# Usage: scripts/wine-run.sh WINEPREFIX program.exe [argument ...]
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
