#!/usr/bin/env bash
# Installs the Debian 12 packages Vantoro needs to build and test, only those
# missing. Safe to run again. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libsqlite3-dev
  libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev libstb-dev
  libcurl4-openssl-dev libcpp-httplib-dev locales-all
  libtweeny-dev
  libglfw3-dev libimgui-dev libegl-dev libgles-dev fonts-dejavu-core
  libegl-mesa0 libgl1-mesa-dri libglx-mesa0 xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "tools/deps.sh: need root (or sudo) to install: ${missing[*]}" >&2
  exit 1
fi
echo "tools/deps.sh: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
