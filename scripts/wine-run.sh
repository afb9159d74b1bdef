#!/usr/bin/env bash
# Runs a Windows program under wine, headless and without wine's debug
# output, in the wine prefix given first (scripts/test-windows.sh prepares
# it). The build uses this as its cross-compiling emulator, so CTest runs the
# test programs through it.
#
# With many programs starting at once, wine now and then fails to start one
# at all ("Application could not be started ... ShellExecuteEx failed"). The
# program never ran, so it is started again, at most three times in all; a
# program that ran and failed is never run again.
# Usage: scripts/wine-run.sh WINEPREFIX program.exe [argument ...]
set -uo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
unset DISPLAY WAYLAND_DISPLAY

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
status=0
for attempt in 1 2 3; do
    # stderr goes on to its reader through tee, which keeps a copy to look at.
    { wine "$@" 2>&1 1>&3 3>&- | tee "$errors" >&2 3>&-; } 3>&1
    status=${PIPESTATUS[0]}
    if [ "$status" -eq 0 ] || ! grep -q "ShellExecuteEx failed" "$errors"; then
        exit "$status"
    fi
    echo "wine-run: wine could not start $1 (attempt $attempt of 3)" >&2
done
exit "$status"
