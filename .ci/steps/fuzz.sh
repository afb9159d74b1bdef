#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each one for FUZZ_SECONDS (60 by
# default) over a copy of its seed corpus and regressions, so that nothing is
# written into the repository. A crash, leak, sanitizer report or failed check
# fails the step; the input that caused it is printed in base64.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD:-build-fuzz-ci}

scripts/install-deps.sh clang libclang-rt-14-dev
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZEVXMLUL_BUILD_FUZZERS=ON -DZEVXMLUL_BUILD_TESTS=OFF -DZEVXMLUL_BUILD_TOOL=OFF \
    -DZEVXMLUL_BUILD_EXAMPLES=OFF -DZEVXMLUL_BUILD_BENCHMARKS=OFF -DZEVXMLUL_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_cursor fuzz_profiles fuzz_families fuzz_writer

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()
for target in fuzz_cursor fuzz_profiles fuzz_families fuzz_writer; do
    mkdir -p "$work/$target/corpus" "$work/$target/findings" "$work/$target/tmp"
    cp fuzz/corpus/"$target"/* "$work/$target/corpus/"
    find fuzz/regressions/"$target" -type f ! -name '.*' -exec cp {} "$work/$target/corpus/" \;
    echo "== $target: ${seconds}s"
    if ! TMPDIR="$work/$target/tmp" "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
            -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
            -artifact_prefix="$work/$target/findings/" "$work/$target/corpus" \
            >"$work/$target/log" 2>&1; then
        failed+=("$target")
        grep -E "fuzz finding|ERROR|SUMMARY" "$work/$target/log" | head -20 || true
        for finding in "$work/$target/findings"/*; do
            [ -f "$finding" ] && echo "input $(basename "$finding"): $(base64 -w0 "$finding")"
        done
    fi
    grep -E "^stat::number_of_executed_units|DONE" "$work/$target/log" | tail -2 || true
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found problems in: ${failed[*]}"
    exit 1
fi
