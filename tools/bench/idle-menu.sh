#!/usr/bin/env bash
# The idle main menu: runs the game from a build folder to its main menu, touches nothing, and
# after a warm-up counts for a while the frames it shows (the swap stamps of libswap_stamps.so)
# and the CPU its process takes (user + system of /proc/PID/stat, all threads). Prints both with
# their goals. Uses the caller's display, else SDL's offscreen driver; not a test.
#   tools/bench/idle-menu.sh [build folder] [seconds counted] [seconds of warm-up]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
warmup=${3:-8}
shim=$build/tools/bench/libswap_stamps.so
max_fps=30
max_cpu=15

if [[ ! -x $build/kestrane || ! -f $shim ]]; then
  echo "idle-menu: build kestrane and swap_stamps in $build first" >&2
  exit 1
fi
if [[ -z ${DISPLAY:-} ]]; then
  export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
stamps=$(mktemp)
trap 'rm -f "$stamps"' EXIT

KESTRANE_SWAP_STAMPS=$stamps LD_PRELOAD=$shim "$build/kestrane" >/dev/null 2>&1 &
game=$!
# The process's user + system time in clock ticks; the frames stamped so far.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$game/stat"; }
frames() { wc -l <"$stamps"; }

sleep "$warmup"
if ! kill -0 "$game" 2>/dev/null; then
  echo "idle-menu: the game ended during the warm-up" >&2
  exit 1
fi
start=$(date +%s.%N)
start_cpu=$(cpu_ticks)
first_frame=$(frames)
sleep "$seconds"
end=$(date +%s.%N)
end_cpu=$(cpu_ticks)
last_frame=$(frames)
kill "$game"
wait "$game" 2>/dev/null || true

awk -v from="$first_frame" -v to="$last_frame" -v start="$start" -v end="$end" \
    -v ticks=$((end_cpu - start_cpu)) -v hz="$(getconf CLK_TCK)" -v max_fps=$max_fps -v max_cpu=$max_cpu '
  # The frame rate from the first to the last swap of the counted time.
  NR > from && NR <= to { if (!count++) first = $1; last = $1 }
  END {
    seconds = end - start
    fps = count > 1 ? (count - 1) / (last - first) : 0
    cpu = 100 * ticks / hz / seconds
    printf "idle menu: %d frames in %.1f s, %.1f frames a second (goal at most %d): %s\n", count, seconds, fps, max_fps, fps <= max_fps ? "met" : "missed"
    printf "idle menu: CPU %.1f %% of a core (goal at most %d %%): %s\n", cpu, max_cpu, cpu <= max_cpu ? "met" : "missed"
  }' "$stamps"
