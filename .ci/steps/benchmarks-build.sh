#!/usr/bin/env bash
# Builds the benchmarks in Release so that they keep compiling; they are run
# by bench/run, not here (timings on a shared CI machine mean little).
set -euo pipefail
scripts/install-deps.sh
cmake -S . -B build-ci-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEVXMLUL_WARNINGS_AS_ERRORS=ON \
    -DZEVXMLUL_BUILD_BENCHMARKS=ON -DZEVXMLUL_BUILD_TESTS=OFF -DZEVXMLUL_BUILD_TOOL=OFF \
    -DZEVXMLUL_BUILD_EXAMPLES=OFF >/dev/null
cmake --build build-ci-bench -j "$(nproc)" --target zevxmlul_bench zevxmlul_bench_memory zevxmlul_bench_patterns \
    zevxmlul_bench_folder zevxmlul_bench_check zevxmlul_bench_scale
