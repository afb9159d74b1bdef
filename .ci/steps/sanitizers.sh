#!/usr/bin/env bash
# The whole suite again under AddressSanitizer (with leak checking) and
# UndefinedBehaviorSanitizer. It holds the allocation-failure test
# (reliability_allocation_failure, a few seconds here), whose runs with
# every allocation failing in turn must leak nothing.
set -euo pipefail
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# C flags too: the C interface's test is a C program.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
scripts/test.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DZEVXMLUL_BUILD_BENCHMARKS=OFF \
    "-DCMAKE_CXX_FLAGS=$sanitize" "-DCMAKE_C_FLAGS=$sanitize"
