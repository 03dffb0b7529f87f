#!/usr/bin/env bash
# Installs what is missing, builds Kestrane with its tests and runs them all.
# BUILD_DIR picks the build folder; extra arguments go to CMake's configure step.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$top/build}

bash "$top/tools/install-deps.sh"
cmake -S "$top" -B "$build_dir" -DKESTRANE_TESTS=ON "$@"
cmake --build "$build_dir" -j"$(nproc)"
# Headless: a GL context without a display, and no sound device.
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
# The software rasteriser draws on the calling thread and keeps no shader cache: CTest already runs
# the suites side by side, and LeakSanitizer's exit check has fewer driver threads to stop.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
export MESA_SHADER_CACHE_DISABLE=${MESA_SHADER_CACHE_DISABLE:-true}
# The sanitizer runtime of GCC 12 can take a dynamic TLS block of the GL driver for an old glibc's
# layout and crash in the exit's leak check, after every test passed; that scan is not needed.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}:intercept_tls_get_addr=0"
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
