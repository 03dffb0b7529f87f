#!/usr/bin/env bash
# Installs the Debian 12 packages Kestrane needs to build, run and test (an X server, Xvfb, for the
# tests that show the program's message boxes; valgrind, whose callgrind counts the benchmarks).
# Idempotent: packages already present are skipped, and the package lists
# are refreshed at most once per run.
set -euo pipefail

packages=(
  build-essential cmake pkg-config lld
  libsdl2-dev libopenal-dev libphysfs-dev liblua5.1-0-dev
  libvorbis-dev libogg-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libstb-dev libfreetype-dev fonts-dejavu-core zlib1g-dev
  libgtest-dev libgmock-dev
  valgrind
  libgl1-mesa-dri libegl-mesa0 libgl-dev libegl-dev
  xvfb
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
