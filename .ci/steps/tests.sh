#!/usr/bin/env bash
# The README's test command, then the whole suite once more with the
# document cache turned off, so that every test holds with the cache and
# without it.
set -euo pipefail
scripts/test.sh build-ci
ZEVXMLUL_TEST_DOCUMENT_CACHE_LIMIT=0 ctest --test-dir build-ci --output-on-failure -j "$(nproc)"
