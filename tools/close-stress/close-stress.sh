#!/usr/bin/env bash
# Closes the game's window at random moments, as a player does, and checks every run: it must end
# within 2 s of the close with exit status 0 and a whole "default.cfg".
#   tools/close-stress/close-stress.sh [RUNS] [BUILD_DIR]
# Needs Xvfb, xdotool and a C compiler with the X11 headers. With CLOSE_STRESS_KEEP set to a folder,
# the log and standard error of every failed run are kept there, with the stacks of a run that did
# not end (gdb). Each run starts the game in a fresh
# folder on a display of its own and closes it in one of five places, taken in turn: the intro
# video, the main menu, a level, the in-game menu over a level (every other time with its
# confirmation box to leave for the main menu), and the fatal error box a level whose texts repeat
# a key shows while it loads (CLOSE_STRESS_PLACES="level" keeps to some of them).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-100}
build_dir=${2:-$top/build}
display=${CLOSE_STRESS_DISPLAY:-:13}
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

cc -O1 -o "$work/xclose" "$top/tools/close-stress/xclose.c" -lX11
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
sleep 1

game=$work/game
mkdir -p "$game"
cp "$build_dir/kestrane" "$build_dir/main.ini" "$game/"
cp -r "$build_dir/DATA" "$game/"
settings='gr_init_resolution 800 600 32 0'
level_texts=$game/DATA/LocData/English/Levels/level_0_01/level_0_01.loc
cp "$level_texts" "$work/level_texts"

random_delay() { awk -v lo="$1" -v hi="$2" -v seed="$RANDOM" 'BEGIN { srand(seed); printf "%.2f", lo + rand() * (hi - lo) }'; }
wait_for_log() {
    for _ in $(seq 1 300); do
        grep -q "$1" "$game/LOGfile.txt" "$work/stderr.txt" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}
keep_log() {
    if [ -n "${CLOSE_STRESS_KEEP:-}" ]; then
        mkdir -p "$CLOSE_STRESS_KEEP"
        cp "$game/LOGfile.txt" "$CLOSE_STRESS_KEEP/run-$1-LOGfile.txt" 2>/dev/null || true
        cp "$work/stderr.txt" "$CLOSE_STRESS_KEEP/run-$1-stderr.txt" 2>/dev/null || true
    fi
}
# Keys and clicks go through the X server's input to the focused window: the game takes no key
# sent to its window directly. A window gone already is the run's verdict to tell, not the tool's.
press() { xdotool windowfocus --sync "$1" keydown "$2" || true; sleep 0.08; xdotool keyup "$2" || true; }
click() { xdotool mousemove --window "$1" "$2" "$3" mousedown 1 || true; sleep 0.08; xdotool mouseup 1 || true; }

places=(${CLOSE_STRESS_PLACES:-video menu level in-game-menu fatal-box})
failed=0
slowest=0
for run in $(seq 1 "$runs"); do
    place=${places[$(((run - 1) % ${#places[@]}))]}
    rm -f "$game/LOGfile.txt" "$work/stderr.txt"
    printf '%s\n' "$settings" >"$game/default.cfg"
    cp "$work/level_texts" "$level_texts"
    [ "$place" = fatal-box ] && printf '#M01_Hint = again\n' >>"$level_texts"
    if [ "$place" = level ] || [ "$place" = in-game-menu ] || [ "$place" = fatal-box ]; then
        sed -i 's/^DebugMode=.*/DebugMode=1/' "$game/main.ini"
        args=(-loadlevel:level_0_01)
        # The level opens with a short camera movie, which Escape would skip.
        case $place in
            fatal-box) ready="Fatal error: " ;;
            in-game-menu) ready="intro ended" ;;
            *) ready="OnStartGame" ;;
        esac
    else
        sed -i 's/^DebugMode=.*/DebugMode=0/' "$game/main.ini"
        args=()
        [ "$place" = video ] && ready="Game::InitApplication() OK" || ready="menu: background built"
    fi
    (cd "$game" && exec ./kestrane "${args[@]}" 2>"$work/stderr.txt") &
    pid=$!
    window=
    for _ in $(seq 1 200); do
        window=$(xdotool search --pid "$pid" 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.05
    done
    wait_for_log "$ready" || true
    case $place in
        video) sleep "$(random_delay 0.3 1.8)" ;;
        menu) sleep "$(random_delay 0 3)" ;;
        level) sleep "$(random_delay 0 3)" ;;
        fatal-box) sleep "$(random_delay 0.3 2)" ;;
        in-game-menu)
            sleep "$(random_delay 0 2)"
            xdotool mousemove --window "$window" 400 300 || true
            press "$window" Escape
            sleep "$(random_delay 0 1.5)"
            # Every other time, its "Main menu" item and the confirmation box it opens.
            if [ $((run / ${#places[@]} % 2)) -eq 1 ]; then
                sleep 0.3
                click "$window" 398 335
                sleep "$(random_delay 0 1.5)"
            fi
            ;;
    esac
    "$work/xclose" "$window" || echo "run $run ($place): no window to close"
    start=$(date +%s%N)
    while kill -0 "$pid" 2>/dev/null && [ $((($(date +%s%N) - start) / 1000000)) -lt 15000 ]; do sleep 0.02; done
    took=$((($(date +%s%N) - start) / 1000000))
    if kill -0 "$pid" 2>/dev/null; then
        echo "run $run ($place): still running 15 s after the close"
        if [ -n "${CLOSE_STRESS_KEEP:-}" ] && command -v gdb >/dev/null; then
            mkdir -p "$CLOSE_STRESS_KEEP"
            timeout 300 gdb -p "$pid" -batch -ex "thread apply all bt" >"$CLOSE_STRESS_KEEP/run-$run-stacks.txt" 2>&1 || true
        fi
        keep_log "$run"
        kill -9 "$pid"
        wait "$pid" 2>/dev/null || true
        failed=$((failed + 1))
        continue
    fi
    status=0
    wait "$pid" || status=$?
    # Whole: the settings' lines are all there, the last one ended.
    whole=no
    if grep -q '^gr_init_resolution ' "$game/default.cfg" && [ -z "$(tail -c1 "$game/default.cfg")" ]; then
        whole=yes
    fi
    verdict=ok
    if [ "$status" -ne 0 ] || [ "$took" -gt 2000 ] || [ "$whole" != yes ]; then
        verdict=FAILED
        keep_log "$run"
        failed=$((failed + 1))
    fi
    [ "$took" -gt "$slowest" ] && slowest=$took
    echo "run $run ($place): exit $status after $took ms, default.cfg $(wc -c <"$game/default.cfg") bytes: $verdict"
done
echo "$runs closes, $failed failed, the slowest end $slowest ms after its close"
[ "$failed" -eq 0 ]
