#!/usr/bin/env bash
# Plays the demo in the real window on a virtual X display (Xvfb, SDL's X11
# driver) as a person would, with xdotool's mouse: waits until the chapter
# card holds, then until the greeting holds, clicks through its two pages inside the message window, waits until
# the fight holds on screen, waits for the result board that follows the
# fight (its time event ends it after 20 s at the latest), clicks it away,
# waits for the outcome message, clicks, waits for the
# closing page, clicks, waits for the chapter end's noise, and checks that
# the program then ends by itself with status 0. Each moment is a screenshot (xwd) probed by PROBE; it holds when
# three screenshots in a row pass with the same output (for a page, the same
# text ink). Every moment's last
# screenshot is kept in WORK_FOLDER as MOMENT.xwd and MOMENT.ppm, its failed
# probes in MOMENT.log.
#   check_screenshot.sh VELTRANE DEMO_FOLDER PROBE WORK_FOLDER
set -euo pipefail
exe=$1 demo=$2 probe=$3 work=$4
for tool in Xvfb xwd xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh)"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
cp -r "$demo" "$work/game"
# Settings and saves left by a game played in the demo folder would change the run.
rm -rf "$work/game/Save" "$work/game/Replay"
xvfb_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
started=$SECONDS
fail() {
  echo "FAIL: $1 (at $((SECONDS - started)) s)"
  [ -n "${2:-}" ] && [ -f "$work/$2.log" ] && cat "$work/$2.log"
  echo "--- game log"; cat "$work/game.log"
  exit 1
}
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# Under the sanitizers the program's end is checked for leaks, except the
# one the system's D-Bus library keeps (real_window.supp).
supp="$(cd "$(dirname "$0")" && pwd)/real_window.supp"
(cd "$work/game" && exec env -u VELTRANE_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  LSAN_OPTIONS="suppressions=$supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  XDG_CONFIG_HOME="$work/config" "$exe") >"$work/game.log" 2>&1 &
game_pid=$!

# await MOMENT SECONDS: screenshots every quarter second until the moment
# holds: three in a row pass its probes with the same output (a page that is
# still being written out grows its text ink), at most SECONDS long.
await() {
  local moment=$1 deadline=$((SECONDS + $2)) passed=0 last="" out
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended before the $moment showed" "$moment"
    xwd -root -silent >"$work/$moment.xwd"
    if out=$("$probe" "$moment" "$work/$moment.xwd" "$work/$moment.ppm" 2>"$work/$moment.log"); then
      if [ "$out" = "$last" ]; then passed=$((passed + 1)); else passed=1 last=$out; fi
      if [ "$passed" -ge 3 ]; then
        echo "$out (at $((SECONDS - started)) s)"
        return 0
      fi
    else
      [ $? -eq 1 ] || fail "the probe could not read the screenshot of the $moment" "$moment"
      passed=0
    fi
    sleep 0.25
  done
  fail "the $moment did not hold within $2 s" "$moment"
}
# A click as a person makes it: inside the message window, the button held
# for a tenth of a second so that the game's frame sees it down.
click() {
  xdotool mousemove 320 400 || fail "xdotool could not move the mouse"
  sleep 0.1
  xdotool mousedown 1 || fail "xdotool could not press the button"
  sleep 0.1
  xdotool mouseup 1 || fail "xdotool could not release the button"
}

await card 20
await greeting 20
click
await page2 10
click
await fight 15
await board 45
# The board takes a decide once its panels have counted (a second or two).
sleep 3
click
await outcome 20
click
await closing 10
click
await chapterend 10
for _ in $(seq 40); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.25
done
kill -0 "$game_pid" 2>/dev/null && fail "the program did not end within 10 s of the last click"
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "the demo played in the real window to its end in $((SECONDS - started)) s"
