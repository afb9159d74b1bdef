#!/usr/bin/env bash
# Windows: cross-builds zevxmlul.dll, the tool and the test suite for i686
# and x86_64 with mingw-w64 (libxml2 from Debian's source package, built
# static), checks both DLLs' export tables, and runs the suites and the C
# host program under wine: 32-bit programs under wine32, 64-bit ones under
# wine64. Installs the compilers and wine itself when they are missing.
set -euo pipefail
cd "$(dirname "$0")/../.."

started=$(date +%s)
scripts/install-deps.sh
scripts/install-windows-deps.sh
export ZEVXMLUL_WINDOWS_BUILD=$PWD/build-ci-windows
export JOBS=${JOBS:-$(nproc)}
scripts/build-windows.sh all
scripts/test-windows.sh all
echo "windows: built and tested both targets in $(($(date +%s) - started)) s"
