#!/usr/bin/env bash
# Checks the code against the checked-in style: clang-format (.clang-format)
# over the C and C++ sources, and clang-tidy's naming rules (.clang-tidy) over
# src/, read through the compile_commands.json of a build folder. Prints what
# differs and fails; changes nothing.
# Usage: scripts/check-style.sh [all|format|naming] [build-dir]
# The whole tree is put into the layout with:
#   find src include cli tests bench fuzz examples -type f \
#       \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | xargs -0 clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-all}
build=${2:-build-style}
source_dirs=(src include cli tests bench fuzz examples)
case $what in
    all | format | naming) ;;
    *) echo "usage: $0 [all|format|naming] [build-dir]" >&2; exit 2 ;;
esac

scripts/install-deps.sh clang-format clang-tidy

status=0
if [ "$what" != naming ]; then
    mapfile -t sources < <(find "${source_dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort)
    echo "-- clang-format: ${#sources[@]} files"
    clang-format --dry-run --Werror "${sources[@]}" || status=1
fi
if [ "$what" != format ]; then
    echo "-- clang-tidy naming: src/"
    # Configuring is enough: it writes compile_commands.json and the generated
    # headers that the sources include.
    cmake -S . -B "$build" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DZEVXMLUL_BUILD_TESTS=OFF \
        -DZEVXMLUL_BUILD_BENCHMARKS=OFF -DZEVXMLUL_BUILD_EXAMPLES=OFF >/dev/null
    run-clang-tidy -quiet -j "$(nproc)" -p "$build" "$PWD/src/.*" >"$build/clang-tidy.log" 2>&1 || status=1
    grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u || true
fi
exit $status
