#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   bash tools/test.sh [CMAKE_ARGS...]
#   bash tools/test.sh --tsan   the tests that involve other threads (backend
#                               continuations, web requests, the log, the rate
#                               event's subscriptions, work posted to the main
#                               and Android UI threads) under ThreadSanitizer,
#                               built in build-tsan/ (or $VANTORO_TSAN_BUILD_DIR)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = --tsan ]; then
  shift
  build=${VANTORO_TSAN_BUILD_DIR:-$root/build-tsan}
  bash "$root/tools/deps.sh"
  cmake -S "$root" -B "$build" -DVANTORO_TSAN=ON -DVANTORO_BUILD_BENCH=OFF "$@" >/dev/null
  cmake --build "$build" --parallel "${VANTORO_JOBS:-$(nproc)}" --target vantoro vantoro_engine_tests vantoro_kits_tests \
    vantoro_logic_tests vantoro_app_tests
  threaded='^(Log\.|WorldTest\.WorkPosted|RateSuccessEvent|BackendTest\.|HostileServer|UploadHostile|AnalyticsPump|RecordingBridgeTest\.UiThread|LiveConfig|RemoteTextures\.|.*Download|.*WebRequest)'
  # halt_on_error: a race fails its test instead of scrolling past.
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" -R "$threaded" --no-tests=error
  exit
fi
build=${VANTORO_BUILD_DIR:-$root/build}
# The corpus replays are tests: asked for here (a plain configure leaves them out).
VANTORO_BUILD_DIR=$build bash "$root/tools/build.sh" -DVANTORO_FUZZ_REPLAY=ON "$@"
ctest --test-dir "$build" --output-on-failure --parallel "${VANTORO_JOBS:-$(nproc)}"
