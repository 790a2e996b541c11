#!/usr/bin/env bash
# Synthesises every recipe content/sounds/NAME.sfx into content/data/sounds/NAME.wav.
# A sound without a recipe (a designer's WAV or Ogg) is left alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VANTORO_BUILD_DIR:-$root/build}
cmake --build "$build" --target vantoro_synth --parallel "${VANTORO_JOBS:-4}" >/dev/null
mkdir -p "$root/content/data/sounds"
"$build/vantoro_synth" "$root"/content/sounds/*.sfx --out "$root/content/data/sounds"
du -ch "$root"/content/data/sounds/* | tail -1
