#!/usr/bin/env bash
# Counts a benchmark program's measured calls under callgrind and prints them per item: the
# instructions, the last-level cache misses and the first-level instruction-cache misses, with an
# 8 MB last level simulated. Run it from the build folder, the program with one size and one round:
#   bash ../tools/bench/callgrind-count.sh [--function NAME]... tools/bench/mission_bench --ships 500 --rounds 1
# Under valgrind a program counts only its measured calls (valgrind/callgrind.h: it switches the
# instrumentation on for its warm-up, so that the simulated caches are warm, and the collection on
# for its measured calls) and prints "items: N what" for the figures to be divided by. Each
# --function NAME (a qualified name, such as AvoidCollision::CheckWay) adds the instructions spent
# inside it and in what it calls, per item and as a share of the counted. CALLGRIND_OUT names the
# file callgrind writes, for callgrind_annotate; a temporary one otherwise.
set -euo pipefail

functions=()
while [ $# -gt 0 ] && [ "$1" = --function ]; do
  functions+=("$2")
  shift 2
done
if [ $# -eq 0 ]; then
  echo "usage: $0 [--function NAME]... PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi
program=$1
shift

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
export MESA_SHADER_CACHE_DISABLE=${MESA_SHADER_CACHE_DISABLE:-true}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=${CALLGRIND_OUT:-$work/callgrind.out}
standin=$(dirname "$(command -v "$program")")/libbench_timer_standin.so
if [ ! -f "$standin" ]; then
  echo "$0: $standin is missing: build the target bench_timer_standin" >&2
  exit 1
fi

if ! LD_PRELOAD=$standin valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no \
  --cache-sim=yes --LL=8388608,16,64 --callgrind-out-file="$out" --log-file="$work/valgrind.log" \
  "$program" "$@" >"$work/stdout"; then
  cat "$work/stdout"
  tail -n 20 "$work/valgrind.log" >&2
  echo "$0: $program failed under callgrind" >&2
  exit 1
fi
cat "$work/stdout"

# "items: 90000 ship-ticks"
read -r count what < <(sed -n 's/^items: \([0-9][0-9]*\) \(.*\)$/\1 \2/p' "$work/stdout" | tail -n 1) || true
if [ -z "${count:-}" ] || [ "$count" -eq 0 ]; then
  echo "$0: $program named no items it counted (run it with one size and one round)" >&2
  exit 1
fi
item=${what%s}

# The totals in the order of the "events:" line; LL misses are ILmr + DLmr + DLmw.
awk -v count="$count" -v item="$item" '
  /^events:/ { for (i = 2; i <= NF; ++i) column[$i] = i - 1 }
  /^(summary|totals):/ { for (i = 2; i <= NF; ++i) total[i - 1] = $i }
  END {
    ll = total[column["ILmr"]] + total[column["DLmr"]] + total[column["DLmw"]]
    printf "counted: %d %ss, %.0f instructions\n", count, item, total[column["Ir"]]
    printf "instructions per %s: %.1f\n", item, total[column["Ir"]] / count
    printf "LL misses per %s: %.2f\n", item, ll / count
    printf "I1 misses per %s: %.2f\n", item, total[column["I1mr"]] / count
  }' "$out"

if [ ${#functions[@]} -gt 0 ]; then
  callgrind_annotate --inclusive=yes --threshold=100 --show=Ir "$out" >"$work/inclusive"
  for name in "${functions[@]}"; do
    # "12,345,678 (37.12%)  file.cpp:Name(arguments) [object]": the first line is the largest.
    awk -v name="$name(" -v count="$count" -v item="$item" '
      index($0, name) > 0 && $1 ~ /^[0-9,]+$/ {
        instructions = $1
        gsub(",", "", instructions)
        share = ""
        if (match($0, /\( *[0-9.]+%\)/))
          share = substr($0, RSTART, RLENGTH)
        gsub("[() %]", "", share)
        printf "inclusive %s: %.1f instructions per %s, %s%% of the counted\n", substr(name, 1, length(name) - 1), instructions / count, item, share
        found = 1
        exit
      }
      END { if (!found) printf "inclusive %s: 0.0 instructions per %s, 0.00%% of the counted\n", substr(name, 1, length(name) - 1), item }' \
      "$work/inclusive"
  done
fi
