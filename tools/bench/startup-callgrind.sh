#!/usr/bin/env bash
# Start-up by callgrind: the instructions from the process's start to the first frame of the main
# menu, or with a level named, to the first frame of that level's mission (the level named on the
# command line, which needs main.ini's DebugMode). Runs the game from a copy of the build's program
# folder, dumps the counts after every buffer swap, stops the game once the frame that entered the
# menu or the mission was shown, and prints the main thread's sum of the dumps up to that frame.
# The other threads (the sound device's mixer, the music worker) run on the wall clock, which
# callgrind stretches many times over, so their counts would measure callgrind. So does the intro
# clip, which plays for its length in wall-clock time: "without-intro" leaves it out of the copy.
# Uses the caller's display, else SDL's offscreen driver; set LP_NUM_THREADS=0 so that a software
# renderer draws on the main thread too. With KEEP_DUMPS naming a folder, the dumps counted are
# kept there for callgrind_annotate. Not a test.
#   tools/bench/startup-callgrind.sh [build folder] [menu | level name] [with-intro | without-intro]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
level=${2:-menu}
intro=${3:-with-intro}
if [[ ! -x $build/kestrane ]]; then
  echo "startup-callgrind: build kestrane in $build first" >&2
  exit 1
fi
if [[ -z ${DISPLAY:-} ]]; then
  export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$build/kestrane" "$build/default.cfg" "$folder/"
cp -r "$build/DATA" "$folder/"
mkdir "$folder/callgrind"
if [[ $intro == without-intro ]]; then
  printf '[main]\nclips_count=0\n' >"$folder/DATA/VideoDescription/intro_videos.ini"
fi
if [[ $level != menu ]]; then
  sed 's/^DebugMode=.*/DebugMode=1/' "$build/main.ini" >"$folder/main.ini"
  marker=StateMission::Enter
  arguments=(-loadlevel:"$level")
else
  cp "$build/main.ini" "$folder/"
  marker=StateMainMenu::Enter
  arguments=()
fi

valgrind --tool=callgrind --separate-threads=yes --dump-after=SDL_GL_SwapWindow \
  --callgrind-out-file="$folder/callgrind/out" "$folder/kestrane" "${arguments[@]}" \
  >"$folder/valgrind.txt" 2>&1 &
game=$!
# The dumps are numbered from 1, each of the main thread alone: out.N-01.
frame=
while [[ -z $frame ]] && kill -0 "$game" 2>/dev/null; do
  sleep 2
  frame=$(grep -l -F "$marker" "$folder"/callgrind/out.*-01 2>/dev/null | sed 's/.*out\.\([0-9]*\)-01$/\1/' | sort -n | head -1 || true)
done
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
if [[ -z $frame ]]; then
  echo "startup-callgrind: the game ended before $marker" >&2
  tail -20 "$folder/valgrind.txt" >&2
  exit 1
fi

for ((dump = 1; dump <= frame; ++dump)); do
  if [[ -n ${KEEP_DUMPS:-} ]]; then
    mkdir -p "$KEEP_DUMPS"
    cp "$folder/callgrind/out.$dump-01" "$KEEP_DUMPS/"
  fi
  sed -n 's/^summary: //p' "$folder/callgrind/out.$dump-01"
done | awk -v what="$level" -v intro="$intro" -v frames="$frame" '
  { sum += $1 }
  END { printf "start-up to the first frame of %s, %s (frame %d): %.0f instructions of the main thread\n", what, intro, frames, sum }'
