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
# A demo of its own: a fresh data folder, so neither this run nor a later game
# inherits the other's coins, unlocks or daily missions.
data=$(mktemp -d "${TMPDIR:-/tmp}/vantoro-demo-data.XXXXXX")
script="$shots/play.txt"
log="$shots/log.txt"
cat > "$script" <<SCRIPT
wait 0.8
screenshot $shots/1-loading.png
wait 5
tap Canvas/DailyMissionsPopup/Panel/CloseButton
screenshot $shots/2-menu.png
tap Canvas/MenuPage/Levels/Strip 0/Play
wait 3
screenshot $shots/3-mission.png
wait 60
screenshot $shots/4-game-over.png
dump store
SCRIPT
echo "No display here: the bot plays level 0 headless, with a fresh data folder of its own: $data"
echo "(your own progress is left alone); screenshots go to $shots"
status=0
"$build/vantoro" --headless --autoplay --data-dir "$data" --script "$script" | tee "$log" || status=$?
defeats=$(grep -c '] I deathhhhhhhhh$' "$log" || true)
coins=$(awk '$1 == "store" && $2 == "TotalCoins" { print $4 }' "$log")
if grep -q '^store LC0 ' "$log"; then ended="completed"
elif grep -q '] I player dead$' "$log"; then ended="failed"
else ended="not over yet"; fi
echo
echo "Level 0 $ended: $defeats enemies defeated, ${coins:-0} coins stored. Screenshots: $shots"
ls -1 "$shots"/*.png
echo "To play in a window, run tools/play.sh on a machine with a display,"
echo "or here in a virtual one: xvfb-run -s '-screen 0 1280x720x24' $build/vantoro"
exit "$status"
