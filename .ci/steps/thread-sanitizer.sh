#!/usr/bin/env bash
# The tests that call the library from many threads at once (the thread tests
# of the cursor, the reliability suite and the C interface, and concurrent
# editors of one file),
# built with ThreadSanitizer. Any data race or lock misuse fails the step,
# except the understood ones listed in .ci/thread-sanitizer.supp.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${TSAN_BUILD:-build-tsan}

scripts/install-deps.sh libtsan2
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEVXMLUL_BUILD_TESTS=ON \
    -DZEVXMLUL_BUILD_TOOL=OFF -DZEVXMLUL_BUILD_EXAMPLES=OFF -DZEVXMLUL_BUILD_BENCHMARKS=OFF \
    -DZEVXMLUL_WARNINGS_AS_ERRORS=ON "-DCMAKE_CXX_FLAGS=-fsanitize=thread -fno-omit-frame-pointer" >/dev/null
cmake --build "$build" -j "$(nproc)" --target reliability_file_lock xml_cursor_test diagnostics_test reliability_threads \
    reliability_concurrent_editors reliability_document_cache capi_threads reliability_lock_protocol check_test

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/.ci/thread-sanitizer.supp"
tsan_tests='^(Threads\.|ConcurrentEditors\.|GroupCommit\.|GroupCommit/|Families/ConcurrentEditors\.|FileLock\.|CancelledWaits\.)'
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" -R "$tsan_tests"
# Without the document cache every call parses its own tree: the other half of the threads' paths.
ZEVXMLUL_TEST_DOCUMENT_CACHE_LIMIT=0 ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" -R "$tsan_tests"
