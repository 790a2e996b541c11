#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTORO_BUILD_DIR:-$root/build}
VANTORO_BUILD_DIR=$build bash "$root/tools/build.sh" "$@"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
