#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game. Arguments go to the game;
# with none it runs headless for 5 seconds of game time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh"
if [ $# -eq 0 ]; then set -- --headless --seconds 5; fi
exec "$root/build/vantoro" "$@"
