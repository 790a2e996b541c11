#!/usr/bin/env bash
# Installs what is missing and builds into build/ (or $VANTORO_BUILD_DIR).
# Extra arguments go to the CMake configure step, e.g. -DVANTORO_SANITIZE=ON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTORO_BUILD_DIR:-$root/build}
bash "$root/tools/deps.sh"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  # Paths below the checkout hash as relative ones, so clones and worktrees share hits.
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
generator=()
# Ninja starts a target's files while the libraries below it still link; a folder already
# configured keeps the generator it has.
if command -v ninja >/dev/null 2>&1 && [ ! -f "$build/CMakeCache.txt" ]; then
  generator=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${generator[@]}" "${launcher[@]}" "$@"
cmake --build "$build" --parallel "${VANTORO_JOBS:-$(nproc)}"
