#!/usr/bin/env bash
# Runs a Windows program under wine, headless and without wine's debug
# output, in the wine prefix given first (scripts/test-windows.sh prepares
# it). The build uses this as its cross-compiling emulator, so CTest runs the
# test programs through it.
#
# With many programs starting at once, wine now and then fails to start one
# at all: its launcher prints "Application could not be started ..." and
# "ShellExecuteEx failed: ..." on standard output and exits 1. The program
# never ran, so it is started again, at most three times in all; a program
# that ran and failed is never run again.
# Usage: scripts/wine-run.sh WINEPREFIX program.exe [argument ...]
set -uo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
unset DISPLAY WAYLAND_DISPLAY

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# Both streams go on to their readers as they come, through tee, which keeps
# a copy of each to look at afterwards.
run_once() {
    { { wine "$@" 3>&- | tee "$out" 3>&-; exit "${PIPESTATUS[0]}"; } \
        2>&1 1>&3 3>&- | tee "$err" >&2 3>&-; } 3>&1
    return "${PIPESTATUS[0]}"
}

# The launcher's failure is all that attempt printed, first line first.
never_started() {
    head -n 1 "$out" | grep -q '^Application could not be started' &&
        grep -q '^ShellExecuteEx failed' "$out"
}

status=0
for attempt in 1 2 3; do
    run_once "$@"
    status=$?
    if [ "$status" -eq 0 ] || ! never_started; then
        exit "$status"
    fi
    echo "wine-run: wine could not start $1 (attempt $attempt of 3)" >&2
done
exit "$status"
