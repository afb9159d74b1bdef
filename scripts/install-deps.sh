#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing.
# Usage: scripts/install-deps.sh [extra-package ...]
set -euo pipefail

# python3-pytest, python3-venv and python3-mypy: the Python package's tests
# and type checks; libpugixml-dev: the in-memory peer of the call-pattern
# benchmarks; libsqlite3-dev: the anchor of the scale benchmark's writers;
# groff-base: the check of the tool's manual page.
packages=(cmake ninja-build g++ pkg-config libxml2-dev libgtest-dev libbenchmark-dev libpugixml-dev
          libsqlite3-dev libcli11-dev nlohmann-json3-dev python3-pytest python3-venv python3-mypy groff-base "$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}"
# Another install may hold the package lock for a while: wait for it.
lock_wait=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${lock_wait[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${lock_wait[@]}" install -y -qq "${missing[@]}" >/dev/null
