#!/usr/bin/env bash
# Writers on two clients of one network share: sshfs mounts of a folder that
# a private sshd on 127.0.0.1 serves, built and run by scripts/share-test.sh
# on the tests step's build: with sshfs's default options, and with
# kernel_cache, whose page cache the library's reads must go past.
set -euo pipefail
[ -x build-ci/tests/share/share_test ] || scripts/test.sh build-ci
scripts/share-test.sh build-ci
scripts/share-test.sh build-ci kernel_cache
