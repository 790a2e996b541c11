#!/usr/bin/env bash
# Installs the Debian 12 packages Vantoro needs to build and test, only those
# missing. Safe to run again. Runs apt-get as root, or through sudo.
#
#   tools/deps.sh --web [SRC_DIR]   also the browser build's tools (emscripten, chromium)
#                                   and the sources of the compiled libraries it builds
#                                   itself (Bullet, Dear ImGui, SQLite, libspng, zlib, meshoptimizer) into SRC_DIR
#                                   (default ~/.cache/vantoro/src), from Debian's own archive.
set -euo pipefail

web=0
web_src="${HOME}/.cache/vantoro/src"
if [ "${1:-}" = "--web" ]; then
  web=1
  [ -n "${2:-}" ] && web_src="$2"
fi

packages=(
  g++ cmake make ninja-build pkg-config
  libsqlite3-dev
  libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev librecast-dev libstb-dev libspng-dev zlib1g-dev libtinygltf-dev libmeshoptimizer-dev
  libcurl4-openssl-dev libcpp-httplib-dev locales-all
  libtweeny-dev
  libglfw3-dev libimgui-dev libegl-dev libgles-dev fonts-dejavu-core fonts-inter libopenal-dev
  libegl-mesa0 libgl1-mesa-dri libglx-mesa0 xvfb xauth
)
if [ "$web" -eq 1 ]; then
  packages+=(emscripten chromium dpkg-dev xz-utils tcl)
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  as_root=(false)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  if [ "${as_root[*]}" = "false" ]; then
    echo "tools/deps.sh: need root (or sudo) to install: ${missing[*]}" >&2
    exit 1
  fi
  echo "tools/deps.sh: installing ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
[ "$web" -eq 1 ] || exit 0

# The browser build compiles these from Debian's source packages (unpacked once).
src_packages=(bullet imgui sqlite3 libspng zlib meshoptimizer)
need_src=()
for p in "${src_packages[@]}"; do
  compgen -G "$web_src/$p-[0-9]*/" >/dev/null || need_src+=("$p")
done
[ ${#need_src[@]} -eq 0 ] && exit 0

# Source lines for the archive this system already uses: every deb stanza of
# the deb822 sources files, as deb-src.
src_list=/etc/apt/sources.list.d/vantoro-deb-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  if [ "${as_root[*]}" = "false" ]; then
    echo "tools/deps.sh: need root (or sudo) to add the source lines to $src_list" >&2
    exit 1
  fi
  echo "tools/deps.sh: adding source lines ($src_list)"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" = "$src_list" ] && continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && !/(^|\n)Enabled: *no/ {
           out = ""
           n = split($0, lines, "\n")
           for (i = 1; i <= n; i++) {
             if (lines[i] ~ /^#/) continue
             if (lines[i] ~ /^Types:/) lines[i] = "Types: deb-src"
             out = out lines[i] "\n"
           }
           printf "%s\n", out
         }' "$f"
  done | "${as_root[@]}" tee "$src_list" >/dev/null
  "${as_root[@]}" apt-get update -qq
fi
mkdir -p "$web_src"
echo "tools/deps.sh: fetching the sources of ${need_src[*]} into $web_src"
for p in "${need_src[@]}"; do
  # A mirror may lack the newest (security) upload's files: then the release's version.
  (cd "$web_src" && apt-get source -qq "$p") || {
    release=$(apt-cache showsrc "$p" | awk '/^Version:/ {print $2}' | sort -V | head -n 1)
    echo "tools/deps.sh: trying $p $release"
    (cd "$web_src" && apt-get source -qq "$p=$release")
  }
done
