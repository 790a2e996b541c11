#!/usr/bin/env bash
# Fuzzes every outside input of the game with libFuzzer (clang, address and
# undefined-behaviour sanitizers):
#   bash tools/fuzz.sh SECONDS [TARGET...]
# builds build-fuzz/ (or $VANTORO_FUZZ_BUILD_DIR), runs each target for SECONDS
# (up to $FUZZ_JOBS at once, default 7 or the core count if fewer), starting
# from tests/fuzz/corpus/TARGET. New corpus entries stay in the build folder;
# a crashing, leaking or hanging input lands in build-fuzz/findings/TARGET/.
# Exits 1 when any target found something, 2 on a usage or build error.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTORO_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: bash tools/fuzz.sh SECONDS [TARGET...]" >&2
  exit 2
fi
shift
cores=$(nproc)
jobs=${FUZZ_JOBS:-$(( cores < 7 ? cores : 7 ))}

bash "$root/tools/deps.sh" || exit 2
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVANTORO_FUZZ=ON \
  -DVANTORO_BUILD_TESTS=OFF -DVANTORO_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null || exit 2

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in "$root"/tests/fuzz/*_fuzz.cpp; do
    t=$(basename "$f" _fuzz.cpp)
    # The house-ad target waits for its decoder to be in the tree.
    [ "$t" = house_ad ] && [ ! -f "$root/services/house_ad_images.h" ] && continue
    targets+=("$t")
  done
fi
cmake --build "$build" --parallel "$jobs" --target "${targets[@]/#/fuzz_}" >"$build/fuzz-build.log" 2>&1 || {
  tail -30 "$build/fuzz-build.log" >&2
  echo "tools/fuzz.sh: the fuzz targets do not build (log: $build/fuzz-build.log)" >&2
  exit 2
}

run_target() {
  local t=$1 work=$build/corpus/$1 findings=$build/findings/$1
  mkdir -p "$work" "$findings"
  cp -n "$root/tests/fuzz/corpus/$t"/* "$work"/ 2>/dev/null
  # Fixed findings replay first: they must stay fixed.
  [ -d "$root/tests/fuzz/findings/$t" ] && cp -n "$root/tests/fuzz/findings/$t"/* "$work"/ 2>/dev/null
  ( cd "$build" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
      "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$work" >"$build/fuzz-$t.log" 2>&1 )
}

pids=()
names=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run_target "$t" &
  pids+=($!)
  names+=("$t")
done

failed=0
for i in "${!pids[@]}"; do
  t=${names[$i]}
  if wait "${pids[$i]}"; then status="no finding"; else status="FINDING"; failed=1; fi
  log=$build/fuzz-$t.log
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
  corpus=$(ls "$build/corpus/$t" | wc -l)
  printf '%-14s %s: %s runs, coverage %s, corpus %s' "$t" "$status" "${runs:-?}" "${cov:-?}" "$corpus"
  [ "$status" = FINDING ] && printf ' (inputs in %s, log %s)' "$build/findings/$t" "$log"
  printf '\n'
done
exit $failed
