#!/usr/bin/env bash
# Kill trials: plays N headless sessions, one after another, on one data
# folder, kills each with SIGKILL at a random moment, and checks after each
# that every settings write the game acknowledged before the kill is stored
# with its value and that settings.db passes SQLite's integrity check.
#   bash tools/killtest.sh N [SEED]
# A session mixes autoplay, a completed and a failed mission, a daily unlock
# (each session starts a day and an hour after the last), the rate dialog, a
# video unlock and writes of its own. The game logs its acknowledged writes
# with --trace-writes. The last line reads "N trials, L lost, C corrupt";
# exit 0 only when L and C are 0.
#
#   bash tools/killtest.sh --analytics N [SEED]
# The analytics mode: sessions that log events and upload them with
# --analytics-url to tools/collector.py, which answers at random (mostly 200,
# also 500, 500 after storing, 429, 408, stalls, resets, garbage), each session
# killed at a random moment on one data folder. A last session against a
# collector that takes everything drains the queue. Every event the game
# acknowledged (its "committed" trace line) must be in the collector exactly
# once after de-duplication by id. The last line reads
# "N trials, L lost, D duplicated after de-duplication"; exit 0 only when both are 0.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTORO_BUILD_DIR:-$root/build}
mode=settings
if [ "${1:-}" = "--analytics" ]; then
  mode=analytics
  shift
fi
trials=${1:-}
if ! [[ "$trials" =~ ^[0-9]+$ ]] || [ "$trials" -lt 1 ]; then
  echo "usage: bash tools/killtest.sh [--analytics] N [SEED]" >&2
  exit 2
fi
RANDOM=${2:-$$}
bash "$root/tools/deps.sh" || exit 2
cmake -S "$root" -B "$build" >/dev/null && cmake --build "$build" --parallel 8 --target vantoro >/dev/null || {
  echo "tools/killtest.sh: the game does not build" >&2
  exit 2
}
game=$build/vantoro
work=$(mktemp -d "${TMPDIR:-/tmp}/vantoro-killtest.XXXXXX")
data=$work/data
trace=$work/writes.jsonl
mkdir -p "$data"
echo "kill trials in $work"

strip() { echo "Canvas/MenuPage/Levels/Strip $1/$2"; }

if [ "$mode" = analytics ]; then
  store=$work/collected.jsonl
  python3 "$root/tools/collector.py" --port-file "$work/port" --store "$store" --schedule random \
    --seed "$RANDOM" >"$work/collector.log" 2>&1 &
  collector=$!
  trap 'kill "$collector" 2>/dev/null' EXIT
  for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
  url="http://127.0.0.1:$(cat "$work/port")/ingest"
  events_script() {  # trial number -> a session that logs events over a minute of game time
    local t=$1 i
    echo "wait 0.5"
    for ((i = 0; i < 12; ++i)); do
      echo "call RatePage StarClick $(( 1 + RANDOM % 5 ))"
      echo "call AdController fireLStarted"
      [ $(( RANDOM % 3 )) -eq 0 ] && echo "call MissionStrip:$(( 2 + RANDOM % 98 )) watchVideo"
      echo "call AdController fireLCompleted"
      echo "wait $(( 1 + RANDOM % 6 ))"
    done
  }
  session_ms=0
  killed=0
  start=$(date -u +%s)
  for ((t = 1; t <= trials; ++t)); do
    events_script "$t" >"$work/session-$t.txt"
    "$game" --headless --data-dir "$data" --trace-writes "$trace" --seed "$t" --analytics-url "$url" \
      --script "$work/session-$t.txt" >"$work/run-$t.log" 2>&1 &
    pid=$!
    if [ "$session_ms" -eq 0 ]; then
      t0=$(date +%s%N)
      wait "$pid"
      session_ms=$(( ($(date +%s%N) - t0) / 1000000 ))
      [ "$session_ms" -lt 200 ] && session_ms=200
      echo "one whole session takes ${session_ms} ms"
    else
      delay_ms=$(( (RANDOM * 32768 + RANDOM) % session_ms ))
      sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
      kill -KILL "$pid" 2>/dev/null && killed=$(( killed + 1 ))
      wait "$pid" 2>/dev/null
    fi
    if (( t % 20 == 0 )); then
      so_far=$(python3 "$root/tools/reliability/check_events.py" "$trace" "$store" | tail -1)
      echo "trial $t: $(awk '{print $6 " acknowledged, " $8 " collected so far (the rest waits in the queue), " $4 " duplicated"}' <<<"$so_far")"
    fi
  done
  # The drain: a collector that takes everything, one session that only flushes.
  curl -s -X POST --data ok "http://127.0.0.1:$(cat "$work/port")/schedule" >/dev/null
  echo "wait 5" >"$work/drain.txt"
  "$game" --headless --data-dir "$data" --trace-writes "$trace" --analytics-url "$url" --script "$work/drain.txt" \
    >"$work/run-drain.log" 2>&1
  result=$(python3 "$root/tools/reliability/check_events.py" "$trace" "$store")
  stats=$(curl -s "http://127.0.0.1:$(cat "$work/port")/stats")
  echo "$killed sessions killed mid-run, $(( trials - killed )) ran to their end, in $(( $(date -u +%s) - start )) s; collector $stats; work folder $work"
  head -n -1 <<<"$result" | head -20
  last=$(tail -1 <<<"$result")
  lost=$(awk '{print $2}' <<<"$last")
  duplicated=$(awk '{print $4}' <<<"$last")
  echo "$trials trials, $lost lost, $duplicated duplicated after de-duplication"
  [ "$lost" = 0 ] && [ "$duplicated" = 0 ]
  exit
fi

session_script() {  # trial number -> a script on stdout
  local t=$1 video=$(( 2 + RANDOM % 98 ))
  cat <<SCRIPT
wait 1
store set trial int $t
store set trial_float float $RANDOM.25
store set trial_text string kill trial $t "quoted" $RANDOM
call MenuPage mainmenuInPausePage
wait 1
clock +25
call MenuPage mainmenuInPausePage
wait 1
call MissionStrip:$video watchVideo
tap $(strip 0 Play)
hold L 0.05
tap Canvas/GameOverPage/Next
wait 1
store set trial_after_win int $RANDOM
tap $(strip 0 Play)
key F
call MenuPage mainmenuInPausePage
wait 1
tap Canvas/MenuPage/RateUs
wait 0.5
call RatePage StarClick $(( 4 + RANDOM % 2 ))
tap Canvas/RatePage/PopUp/RateBtn
store set trial_done int $t
call MenuPage mainmenuInPausePage
wait 1
tap $(strip 0 Play)
autoplay on
wait 120
SCRIPT
}

# How long a whole session takes here, so kills land anywhere in it.
session_ms=0
killed=0
aside_before=0
: >"$work/lost.txt"
lost_total=0
corrupt_total=0
start=$(date -u +%s)
for ((t = 1; t <= trials; ++t)); do
  script=$work/session-$t.txt
  session_script "$t" >"$script"
  now=$(date -u -d "@$(( 1767225600 + t * 90000 ))" +%Y-%m-%dT%H:%M:%S)  # a day and an hour apart
  "$game" --headless --data-dir "$data" --trace-writes "$trace" --now "$now" --seed "$t" --script "$script" \
    >"$work/run-$t.log" 2>&1 &
  pid=$!
  if [ "$session_ms" -eq 0 ]; then
    # The first session runs to its end: it measures how long one takes.
    t0=$(date +%s%N)
    wait "$pid"
    session_ms=$(( ($(date +%s%N) - t0) / 1000000 ))
    [ "$session_ms" -lt 200 ] && session_ms=200
    echo "one whole session takes ${session_ms} ms"
    outcome="ran to its end"
  else
    delay_ms=$(( (RANDOM * 32768 + RANDOM) % session_ms ))
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    if kill -KILL "$pid" 2>/dev/null; then
      outcome="killed at ${delay_ms} ms"
      killed=$(( killed + 1 ))
    else
      outcome="ended before the kill"
    fi
    wait "$pid" 2>/dev/null
  fi
  result=$(python3 "$root/tools/reliability/check_writes.py" "$data" "$trace")
  last=$(tail -1 <<<"$result")
  # A write lost once stays lost, and a file moved aside stays there: count each once.
  grep -o 'lost-write [0-9]*:[0-9]*' <<<"$result" >>"$work/lost.txt"
  lost=$(grep -o 'lost-write [0-9]*:[0-9]*' <<<"$result" | wc -l)
  lost_total=$(sort -u "$work/lost.txt" | wc -l)
  aside=$(awk '{print $6}' <<<"$last")
  corrupt=$(awk '{print $4}' <<<"$last")
  if [ "$aside" -gt "$aside_before" ]; then corrupt=1; fi
  aside_before=$aside
  corrupt_total=$(( corrupt_total + corrupt ))
  if [ "$lost" != 0 ] || [ "$corrupt" != 0 ]; then
    echo "trial $t ($outcome): $last"
    head -n -1 <<<"$result"
    # Keep what failed for a look; the next trials go on from it.
    cp -r "$data" "$work/data-after-trial-$t"
  elif (( t % 20 == 0 )); then
    echo "trial $t ($outcome): ok"
  fi
done
writes=$(grep -c '"committed"' "$trace" 2>/dev/null || echo 0)
echo "$killed sessions killed mid-run, $(( trials - killed )) ran to their end; $writes acknowledged writes in $(( $(date -u +%s) - start )) s; work folder $work"
echo "$trials trials, $lost_total lost, $corrupt_total corrupt"
[ "$lost_total" -eq 0 ] && [ "$corrupt_total" -eq 0 ]
