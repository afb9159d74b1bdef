#!/usr/bin/env bash
# Writers on two clients of one network share: sshfs mounts of a folder that
# a private sshd on 127.0.0.1 serves, built and run by scripts/share-test.sh
# on the tests step's build (sshfs's default options, which the README
# names).
set -euo pipefail
[ -x build-ci/tests/share/share_test ] || scripts/test.sh build-ci
scripts/share-test.sh build-ci
