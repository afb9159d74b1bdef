#!/usr/bin/env bash
# Code style: formatting, naming and the bugprone checks (scripts/check-style.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/check-style.sh all build-style
