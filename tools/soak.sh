#!/usr/bin/env bash
# Soak: MINUTES of game time headless (frames stepped as fast as they go), a
# mission a minute played by the bot with the city's traffic and pedestrians
# and every power of the mission manager fired on a timer, with the process's
# resident memory and the engine's object, component, timer and handle counts
# sampled at each game minute.
#   bash tools/soak.sh MINUTES
# Prints the samples, then the growth of each over the last 45 minutes (over
# the whole run when it is shorter); exit 1 when any grows by 2% or more.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTORO_BUILD_DIR:-$root/build}
minutes=${1:-}
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 2 ]; then
  echo "usage: bash tools/soak.sh MINUTES (at least 2)" >&2
  exit 2
fi
bash "$root/tools/deps.sh" || exit 2
cmake -S "$root" -B "$build" >/dev/null && cmake --build "$build" --parallel 8 --target vantoro >/dev/null || {
  echo "tools/soak.sh: the game does not build" >&2
  exit 2
}
work=$(mktemp -d "${TMPDIR:-/tmp}/vantoro-soak.XXXXXX")

# Every power the mission manager offers by name, and the key of every power
# button on the display, as new ones arrive. The bot uses the powers too.
mapfile -t powers < <(grep -ho 'op<&M_GameManager::SpecialEffect_[A-Za-z0-9_]*>' "$root"/game/*.cpp |
                      sed 's/.*::\(SpecialEffect_[A-Za-z0-9_]*\)>/\1/' | sort -u)
mapfile -t keys < <(python3 - "$root/content/data/vantoro_scene.json" <<'PY'
import json, sys
def walk(o):
    if isinstance(o, dict):
        if o.get("class") == "PowerButton" and o.get("fields", {}).get("key"):
            print(o["fields"]["key"])
        for v in o.values():
            walk(v)
    elif isinstance(o, list):
        for v in o:
            walk(v)
walk(json.load(open(sys.argv[1])))
PY
)
# One block is exactly one minute of frame time, so every sample is taken at
# the same point of a mission.
{
  echo "wait 1"  # the loading scene hands over to the menu
  for ((m = 0; m < minutes; ++m)); do
    echo "call MenuPage mainmenuInPausePage"
    echo "wait 1"
    echo "tap Canvas/MenuPage/Levels/Strip 0/Play"
    echo "autoplay on"
    left=59
    # A power key does nothing while the hero is down or the cool-down runs.
    for k in "${keys[@]}"; do
      echo "wait 4"
      echo "key $k"
      left=$(( left - 4 ))
    done
    for p in "${powers[@]}"; do
      echo "wait 4"
      echo "call M_GameManager $p"
      left=$(( left - 4 ))
    done
    echo "wait $left"
  done
} >"$work/soak.txt"
echo "soak of $minutes game minutes, powers by name: ${powers[*]:-none}, power keys: ${keys[*]:-none}; work folder $work"
start=$(date -u +%s)
"$build/vantoro" --headless --data-dir "$work/data" --seed 1 --stats-every 60 --script "$work/soak.txt" \
  >"$work/run.log" 2>&1
status=$?
grep '^stats ' "$work/run.log"
echo "$(( $(date -u +%s) - start )) s of wall time"
if [ "$status" -ne 0 ]; then
  grep -v '^stats \|^\[' "$work/run.log" | tail -5
  echo "tools/soak.sh: the run ended with exit $status (log: $work/run.log)"
  exit 1
fi
grep '^stats ' "$work/run.log" | awk -v window=45 '
  { n++; for (i = 2; i <= NF; i++) { split($i, kv, "="); v[n, kv[1]] = kv[2]; names[i] = kv[1]; last = NF } }
  END {
    if (n < 2) { print "growth: too few samples"; exit 1 }
    from = n > window ? n - window : 1
    bad = 0; line = sprintf("growth over the last %d minutes:", n - from)
    for (i = 3; i <= last; i++) {
      k = names[i]; a = v[from, k]; b = v[n, k]
      g = a > 0 ? (b - a) * 100 / a : 0
      if (g >= 2) bad = 1
      line = line sprintf(" %s %+.2f%%", k, g)
    }
    print line
    exit bad
  }'
