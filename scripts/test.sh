#!/usr/bin/env bash
# Builds the library with its tests and runs the whole suite through CTest.
# Usage: scripts/test.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
shift || true

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DZEVXMLUL_BUILD_TESTS=ON -DZEVXMLUL_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
