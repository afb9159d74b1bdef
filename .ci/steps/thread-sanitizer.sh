#!/usr/bin/env bash
set -euo pipefail
echo "nothing to do yet"
