#!/usr/bin/env bash
# Runs the Windows builds' test suites under wine: 64-bit programs with
# wine64, 32-bit ones with wine32. One wine prefix under the build folder
# serves both; it is made once, and its wine server is kept running for the
# length of the run so that each test program starts fast. Tests labelled
# "posix" are not built for Windows and so never run here.
#
# Usage: scripts/test-windows.sh [i686|x86_64|all] [ctest argument ...]
# Environment: ZEVXMLUL_WINDOWS_BUILD, JOBS as for scripts/build-windows.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEVXMLUL_WINDOWS_BUILD:-$root/build-windows}
jobs=${JOBS:-8}
target=${1:-all}
shift || true
case "$target" in
all) targets=(i686 x86_64) ;;
i686 | x86_64) targets=("$target") ;;
*) echo "usage: $0 [i686|x86_64|all] [ctest argument ...]" >&2; exit 2 ;;
esac

export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
# Wine takes the ANSI code page from the locale. The suites expect that of a
# western system (windows-1252), which every English or C locale gives;
# a shell set to another locale would give another one.
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "test-windows: making the wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wineserver -w
fi
wineserver -p 2>/dev/null || true  # already running is fine
trap 'wineserver -k 2>/dev/null || true' EXIT
# The first program of a session starts wine's own background processes;
# started by a test they would hold on to its output pipe, and CTest would
# wait for them.
wine cmd.exe /c exit </dev/null >/dev/null 2>&1

status=0
for arch in "${targets[@]}"; do
    echo "==== tests of the $arch build under wine"
    ctest --test-dir "$build/$arch/zevxmlul" -j "$jobs" -LE posix --output-on-failure "$@" || status=1
done
exit $status
