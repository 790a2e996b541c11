#!/usr/bin/env bash
# The game in a browser.
#   bash tools/web.sh            installs what is missing, builds into build-web/, serves it on 127.0.0.1
#   bash tools/web.sh --test     the same build, then the browser test (headless Chromium)
#   bash tools/web.sh --build    only builds
#   bash tools/web.sh --measure  the browser test, then the busiest mission's frame times beside the native ones
#   bash tools/web.sh --lan [--cert FILE --key FILE]
#                                serves on every address, for a phone on the same network (HTTPS with the PEM files)
# VANTORO_WEB_PORT picks the port (default: a free one); VANTORO_WEB_BUILD_DIR the folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTORO_WEB_BUILD_DIR:-$root/build-web}
cache=${VANTORO_WEB_CACHE:-${HOME}/.cache/vantoro}
mode=serve
serve_args=()
case "${1:-}" in
  "") ;;
  --test) mode=test ;;
  --build) mode=build ;;
  --measure) mode=measure ;;
  --lan) serve_args=("$@") ;;
  *) echo "usage: bash tools/web.sh [--test | --build | --measure | --lan [--cert FILE --key FILE]]" >&2; exit 2 ;;
esac

bash "$root/tools/deps.sh" --web "$cache/src"

# SQLite's single-file form, made by its own build from the Debian source.
sqlite="$build/sqlite"
if [ ! -f "$sqlite/sqlite3.c" ]; then
  src=$(ls -d "$cache"/src/sqlite3-[0-9]*/ | head -n 1)
  echo "tools/web.sh: making sqlite3.c from $src"
  mkdir -p "$sqlite/make"
  (cd "$sqlite/make" && "$src/configure" --disable-tcl >/dev/null && make -j"$(nproc)" sqlite3.c >/dev/null)
  cp "$sqlite/make/sqlite3.c" "$sqlite/make/sqlite3.h" "$sqlite/"
fi

# The header-only libraries, from their Debian packages, without the rest of /usr/include.
include="$build/include"
mkdir -p "$include"
for dir in nlohmann CLI stb tweeny; do
  [ -e "$include/$dir" ] || ln -s "/usr/include/$dir" "$include/$dir"
done
for file in tiny_gltf.h meshoptimizer.h; do
  [ -e "$include/$file" ] || ln -s "/usr/include/$file" "$include/$file"
done

# Emscripten's JavaScript tools need Debian's node modules (acorn), which a
# node not from Debian does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
jobs=${VANTORO_JOBS:-$(nproc)}
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTORO_BUILD_TESTS=OFF -DVANTORO_BUILD_BENCH=OFF \
  -DVANTORO_WEB_SRC="$cache/src" -DVANTORO_WEB_SQLITE="$sqlite" -DVANTORO_WEB_INCLUDE="$include" \
  "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "$jobs"
site="$build/site"

case "$mode" in
  build) echo "tools/web.sh: built $site/index.html" ;;
  serve)
    echo "tools/web.sh: serving $site (Ctrl-C stops)"
    exec python3 "$root/tools/web/serve.py" "$site" "${VANTORO_WEB_PORT:-0}" "${serve_args[@]}"
    ;;
  test | measure)
    node_dir="$cache/node"
    if [ ! -f "$node_dir/node_modules/playwright-core/package.json" ]; then
      echo "tools/web.sh: installing playwright-core from npm into $node_dir"
      mkdir -p "$node_dir"
      npm install --prefix "$node_dir" --no-audit --no-fund --silent playwright-core@1.49.1
    fi
    extra=()
    [ "$mode" = measure ] && extra=(--measure)
    NODE_PATH="$node_dir/node_modules" node "$root/tools/web/browser_test.cjs" "$site" "$root/tools/web/serve.py" \
      "${extra[@]}"
    # The same mission's logic natively, in the same run, for the ratio.
    if [ "$mode" = measure ]; then
      bench="${VANTORO_BUILD_DIR:-$root/build}/vantoro_bench"
      if [ -x "$bench" ]; then
        echo "tools/web.sh: the busiest mission natively ($bench):"
        "$bench" --benchmark_filter='BM_BusiestMissionFrame/' \
          2>/dev/null | grep -E 'BusiestMissionFrame.*_(mean|median) '
      else
        echo "tools/web.sh: no $bench to measure natively beside it (bash tools/test.sh builds it)"
      fi
    fi
    ;;
esac
