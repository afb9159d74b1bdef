#!/usr/bin/env bash
# Code style: formatting and naming (scripts/check-style.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/check-style.sh all build-style
