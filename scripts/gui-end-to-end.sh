#!/usr/bin/env bash
# The window as a user drives it, on a virtual screen of 1600 x 1000: opens a copy of the
# pool example, presses Start, waits for the end and takes a screenshot, then checks that
# every pane on screen holds the pixels of its saved bitmap, that the whole window is on the
# screen, and that the files equal those of a run of the command line. Then a second run,
# and a third paused, taken one step on, resumed and closed part-way, which must leave the
# second run's files as they were and end the program cleanly. Also shows a broken mission at start-up.
# Usage: scripts/gui-end-to-end.sh [BUILD_DIR] [SCREENSHOT_DIR]
# Needs xvfb-run, xdotool and ImageMagick's import (scripts/install-deps.sh).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
if [ -z "${TAVORIN_ON_VIRTUAL_SCREEN:-}" ]; then
  TAVORIN_ON_VIRTUAL_SCREEN=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$build" "${2:-}"
fi

# The window on the virtual screen, whatever platform the tests around ask for.
export QT_QPA_PLATFORM=xcb
# A sanitized build: what the window system's libraries hold at exit is theirs.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/scripts/lsan-window-system.supp"
work=$(mktemp -d)
shots=${2:-$work/shots}
mkdir -p "$shots" "$work/mission" "$work/headless" "$work/config"
export XDG_CONFIG_HOME=$work/config
gui_pid=
cleanup() {
  [ -n "$gui_pid" ] && kill "$gui_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "gui-end-to-end: $*" >&2
  exit 1
}

outputs=(info.txt Rsivia.bmp Rchenille.bmp Rdiagramme.bmp Rd.bmp Rx.bmp Ry.bmp Rtheta.bmp Rv.bmp
  Rxy.bmp)
cp "$root"/examples/pool/{observer,data}.txt "$work/mission/"
cp "$root"/examples/pool/{observer,data}.txt "$work/headless/"
"$build/app/tavorin" -q "$work/headless"

wait_for() { # seconds, condition...
  local limit=$(($1 * 10))
  shift
  for ((k = 0; k < limit; ++k)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
no_run_folder() { ! compgen -G "$work/mission/.tavorin-run-*" >/dev/null; }
run_folder() { ! no_run_folder; }
ended() { [ -f "$work/mission/info.txt" ] && no_run_folder; }
same_as() { # folder
  for f in "${outputs[@]}"; do cmp -s "$work/mission/$f" "$1/$f" || fail "$f differs from $1's"; done
}
check_screen() { # screenshot name
  import -window root "$shots/$1.png"
  /usr/bin/python3 "$root/scripts/check_screen_panes.py" "$shots/$1.png" "$work/mission" ||
    fail "$1: the panes on screen are not the saved bitmaps"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ $((X + WIDTH)) -le 1600 ] && [ $((Y + HEIGHT)) -le 1000 ] && [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] ||
    fail "$1: the window ($WIDTH x $HEIGHT at $X, $Y) is not whole on the screen"
}
press_start() {
  xdotool windowfocus --sync "$window"
  # A click on the background, right of the diagram, brings Start back; Start has the focus.
  xdotool mousemove --window "$window" 1000 170 click 1
  sleep 0.2
  xdotool key space
}

# One thread for the estimator, so that the third run lasts some seconds on any machine.
"$build/app/tavorin-gui" --threads 1 "$work/mission" 2>"$work/err" &
gui_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Form1$' | head -1)
[ -n "$window" ] || fail "the window did not show"

sleep 0.5
import -window root "$shots/before.png"

for run in 1 2; do
  rm -f "${outputs[@]/#/$work/mission/}"
  press_start
  wait_for 60 ended || fail "run $run did not end"
  sleep 0.3
  check_screen "after-$run"
  same_as "$work/headless"
  echo "run $run: the panes on screen are the saved bitmaps, the files those of tavorin"
done

# The third run on a slow mission, closed part-way.
mkdir "$work/second"
for f in "${outputs[@]}"; do cp "$work/mission/$f" "$work/second/"; done
sed -i -e 's/^[0-9]* *% static_bisections/600 % static_bisections/' \
  -e 's/^[0-9]* *% dynamic_bisections/2000 % dynamic_bisections/' "$work/mission/observer.txt"
press_start
wait_for 20 run_folder || fail "the third run did not start"
sleep 1
import -window root "$shots/during.png"
# Paused, one step on, resumed: the paving pane holds the latest paving meanwhile.
xdotool key F6
sleep 0.5
import -window root "$shots/paused.png"
xdotool key F10
sleep 0.5
import -window root "$shots/one-step.png"
xdotool key F5
xdotool key ctrl+q
asked=$(date +%s%N)
status=0
wait "$gui_pid" || status=$?
echo "run 3: the program ended $((($(date +%s%N) - asked) / 1000000)) ms after Quit"
gui_pid=
if [ "$status" -ne 0 ]; then
  cat "$work/err" >&2
  fail "closing during a run ended the program with $status"
fi
no_run_folder || fail "closing during a run left its run folder"
compgen -G "$work/mission/*.part" >/dev/null && fail "closing during a run left a .part file"
same_as "$work/second"
echo "run 3: closed part-way, exit 0, the second run's files left as they were"

# A broken mission at start-up: the dialog and the status bar say what is wrong.
printf '0\n' >"$work/mission/observer.txt"
"$build/app/tavorin-gui" "$work/mission" 2>"$work/err" &
gui_pid=$!
timeout 30 xdotool search --sync --onlyvisible --name '^Form1$' >/dev/null ||
  fail "the window did not show on a broken mission"
sleep 1
import -window root "$shots/error.png"
grep -q "observer.txt:1" "$work/err" || fail "the broken mission was not reported"
kill "$gui_pid"
wait "$gui_pid" 2>/dev/null || true
gui_pid=
echo "gui-end-to-end: all good; screenshots in $shots"
