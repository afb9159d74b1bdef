#!/usr/bin/env bash
# Builds the library with its tests in a build folder of its own and runs the
# whole suite through CTest. Prints a short summary; the output of the tests
# that failed, and the whole logs, when something fails.
# Usage: scripts/test.sh [build-dir] [extra cmake arguments...]   (default build-dir: build-test)
set -euo pipefail
cd "$(dirname "$0")/.."

# Not build/, which scripts/run.sh and the user's own builds use: the
# warnings-as-errors setting below must not stay in their cache.
build=${1:-build-test}
shift || true

scripts/install-deps.sh
# JOBS=N limits the parallel build and test jobs (default: one per core).
jobs=${JOBS:-$(nproc)}
mkdir -p "$build"
build_log=$build/test-build.log
test_log=$build/test-run.log

echo "Building the tests in $build/ ..."
if ! { cmake -S . -B "$build" -G Ninja -DZEVXMLUL_BUILD_TESTS=ON -DZEVXMLUL_WARNINGS_AS_ERRORS=ON "$@" &&
       cmake --build "$build" -j "$jobs"; } >"$build_log" 2>&1; then
    grep -E 'error|FAILED' "$build_log" | head -n 40 >&2 || true
    echo "scripts/test.sh: the build failed; the whole log is in $build_log" >&2
    exit 1
fi

echo "Running the tests ..."
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" >"$test_log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    # CTest's output without the lines of tests that started or passed: the
    # failed tests with their output, then CTest's summary.
    grep -vE '^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' "$test_log" >&2 || true
    echo "scripts/test.sh: tests failed; CTest's whole output is in $test_log" >&2
    exit "$status"
fi
grep -E '^[0-9]+% tests passed' "$test_log"
skipped=$(grep -cE '\(Skipped\)$' "$test_log" || true)
[ "$skipped" -eq 0 ] || echo "$skipped skipped (see $test_log)"
grep -E '^Total Test time' "$test_log"
