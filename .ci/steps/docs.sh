#!/usr/bin/env bash
# Reference documentation: Doxygen over the public headers and the guide.
# The docs target fails on any warning, an undocumented public member among
# them.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${DOCS_BUILD:-build-docs-ci}

scripts/install-deps.sh doxygen
cmake -S . -B "$build" -G Ninja -DZEVXMLUL_BUILD_DOCS=ON -DZEVXMLUL_BUILD_TESTS=OFF \
    -DZEVXMLUL_BUILD_TOOL=OFF -DZEVXMLUL_BUILD_EXAMPLES=OFF -DZEVXMLUL_BUILD_BENCHMARKS=OFF \
    -DZEVXMLUL_INSTALL=OFF >/dev/null
cmake --build "$build" --target docs
test -s "$build/docs/html/index.html"
echo "   reference documentation: $build/docs/html/index.html"
