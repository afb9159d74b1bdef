#!/usr/bin/env bash
# Windows: cross-builds zevxmlul.dll, the tool and the test suite for i686
# and x86_64 with mingw-w64 (libxml2 from Debian's source package, built
# static), checks both DLLs' export tables, runs the suites and the C host
# programs under wine (32-bit programs under wine32, 64-bit ones under
# wine64), and checks the release zip of each target in a clean wine prefix.
# Installs the compilers and wine itself when they are missing.
#
# The suites must not depend on TMPDIR or TEMP being set either way: i686
# runs with neither set, x86_64 with both naming a Unix folder (wine passes
# TMPDIR on to Windows programs and keeps its own TEMP); the groups that read
# TMPDIR themselves (the C interface's) then run again the other way round.
set -euo pipefail
cd "$(dirname "$0")/../.."

started=$(date +%s)
scripts/install-deps.sh
scripts/install-windows-deps.sh
export ZEVXMLUL_WINDOWS_BUILD=$PWD/build-ci-windows
export JOBS=${JOBS:-$(nproc)}
scripts/build-windows.sh all
built=$(date +%s)

unix_temp=$(mktemp -d)
trap 'rm -rf "$unix_temp"' EXIT
without_temp=(env -u TMPDIR -u TEMP -u TMP)
with_temp=(env TMPDIR="$unix_temp" TEMP="$unix_temp" TMP="$unix_temp")
"${without_temp[@]}" scripts/test-windows.sh i686
"${with_temp[@]}" scripts/test-windows.sh x86_64
"${with_temp[@]}" scripts/test-windows.sh i686 -R '^capi_'
"${without_temp[@]}" scripts/test-windows.sh x86_64 -R '^capi_'
tested=$(date +%s)

scripts/check-windows-package.sh all
echo "windows: built in $((built - started)) s, tested in $((tested - built)) s," \
    "packages checked in $(($(date +%s) - tested)) s"
