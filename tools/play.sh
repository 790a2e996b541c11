#!/usr/bin/env bash
# Installs what is missing, builds the game, and runs it. Arguments go to the
# game; with none it runs headless for 5 seconds of game time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTORO_BUILD_DIR:-$root/build}
bash "$root/tools/deps.sh"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target vantoro --parallel "$(nproc)"
if [ $# -eq 0 ]; then set -- --headless --seconds 5; fi
exec "$build/vantoro" "$@"
