#!/usr/bin/env bash
# Builds the project and runs its main job: the walkthrough of
# examples/walkthrough.sh, which keeps a device directory, a print list and
# destination profiles with the zevxmlul tool and shows every file it makes.
# Usage: scripts/run.sh [--keep]   (--keep leaves the walkthrough's files in place)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

echo "Building zevxmlul in build/ ..."
mkdir -p build
log=build/run-build.log
# The tool and the examples are asked for by name, so that a build folder
# configured without them still serves.
if ! { cmake -S . -B build -G Ninja -DZEVXMLUL_BUILD_TOOL=ON -DZEVXMLUL_BUILD_EXAMPLES=ON &&
       cmake --build build -j "$(nproc)" --target zevxmlul_tool; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "scripts/run.sh: the build failed; the whole log is in $log" >&2
    exit 1
fi

examples/walkthrough.sh build/cli/zevxmlul "$@"
