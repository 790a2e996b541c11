#!/usr/bin/env bash
# Installs what is missing and builds into build/ (or $VANTORO_BUILD_DIR).
# Extra arguments go to the CMake configure step, e.g. -DVANTORO_SANITIZE=ON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTORO_BUILD_DIR:-$root/build}
bash "$root/tools/deps.sh"
cmake -S "$root" -B "$build" "$@"
cmake --build "$build" --parallel "$(nproc)"
