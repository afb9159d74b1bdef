#!/usr/bin/env bash
# Checks the code against the checked-in style: clang-format (.clang-format)
# over the C and C++ sources, and clang-tidy (.clang-tidy: the naming rules
# and the bugprone checks) over src/, cli/, bench/ and fuzz/, read through the
# compile_commands.json of a build folder. Prints what differs and fails;
# changes nothing.
# Usage: scripts/check-style.sh [all|format|tidy] [build-dir]   ("naming" is the old name of tidy)
# The whole tree is put into the layout with:
#   find src include cli tests bench fuzz examples -type f \
#       \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | xargs -0 clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-all}
build=${2:-build-style}
source_dirs=(src include cli tests bench fuzz examples)
# The folders clang-tidy reads; the build folder must compile every one.
tidy_dirs=(src cli bench fuzz)
case $what in
    all | format | tidy) ;;
    naming) what=tidy ;;
    *) echo "usage: $0 [all|format|tidy] [build-dir]" >&2; exit 2 ;;
esac

# clang and libFuzzer's runtime: the fuzz targets configure only with clang.
scripts/install-deps.sh clang-format clang-tidy clang libclang-rt-14-dev

status=0
if [ "$what" != tidy ]; then
    mapfile -t sources < <(find "${source_dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort)
    echo "-- clang-format: ${#sources[@]} files"
    clang-format --dry-run --Werror "${sources[@]}" || status=1
fi
if [ "$what" != format ]; then
    echo "-- clang-tidy: ${tidy_dirs[*]}"
    # CMake keeps the compiler a folder was first configured with: one made
    # with another (this check used the default compiler once) starts afresh.
    if [ -f "$build/CMakeCache.txt" ] &&
        ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang' "$build/CMakeCache.txt"; then
        rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
    fi
    # Configuring is enough: it writes compile_commands.json and the generated
    # headers that the sources include. The fuzz targets are configured only
    # with clang, so the whole folder is.
    cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        -DZEVXMLUL_BUILD_TESTS=OFF -DZEVXMLUL_BUILD_TOOL=ON -DZEVXMLUL_BUILD_BENCHMARKS=ON \
        -DZEVXMLUL_BUILD_FUZZERS=ON -DZEVXMLUL_BUILD_EXAMPLES=OFF >/dev/null
    # A folder whose sources the build folder does not compile would pass
    # unread: fail instead.
    for dir in "${tidy_dirs[@]}"; do
        if ! grep -q "\"file\": \"$PWD/$dir/" "$build/compile_commands.json"; then
            echo "$build/compile_commands.json compiles nothing in $dir/" >&2
            status=1
        fi
    done
    tidy_files=$(IFS='|'; echo "$PWD/(${tidy_dirs[*]})/.*")
    run-clang-tidy -quiet -j "${JOBS:-$(nproc)}" -p "$build" "$tidy_files" >"$build/clang-tidy.log" 2>&1 ||
        status=1
    sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E 'warning:|error:' | sort -u || true
fi
exit $status
