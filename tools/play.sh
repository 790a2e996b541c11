#!/usr/bin/env bash
# Installs what is missing, builds the game, and plays it. Arguments go to the
# game. With none: the window where there is a display; where there is none,
# a headless run that prints its log and leaves a few screenshots in a folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTORO_BUILD_DIR:-$root/build}
bash "$root/tools/deps.sh"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target vantoro --parallel "$(nproc)"
if [ $# -gt 0 ]; then exec "$build/vantoro" "$@"; fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then exec "$build/vantoro"; fi

shots=${VANTORO_SHOTS_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/vantoro-shots.XXXXXX")}
mkdir -p "$shots"
script="$shots/play.txt"
cat > "$script" <<SCRIPT
frames 2
screenshot $shots/1-loading.png
wait 5
tap Canvas/DailyMissionsPopup/Panel/CloseButton
screenshot $shots/2-menu.png
tap Canvas/MenuPage/Levels/Strip 0/Play
wait 3
screenshot $shots/3-mission.png
wait 60
screenshot $shots/4-game-over.png
SCRIPT
echo "No display here: the bot plays level 0 headless; screenshots go to $shots"
"$build/vantoro" --headless --autoplay --script "$script"
echo
echo "Screenshots: $shots"
ls -1 "$shots"/*.png
echo "To play in a window, run tools/play.sh on a machine with a display,"
echo "or here in a virtual one: xvfb-run -s '-screen 0 1280x720x24' $build/vantoro"
