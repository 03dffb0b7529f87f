#!/usr/bin/env bash
# Installs what is missing, builds Kestrane and starts it on the demo data.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$top/build}

bash "$top/tools/install-deps.sh"
cmake -S "$top" -B "$build_dir" -DKESTRANE_TESTS=OFF
cmake --build "$build_dir" -j"$(nproc)" --target kestrane
exec "$build_dir/kestrane" "$@"
