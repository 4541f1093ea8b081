#!/usr/bin/env bash
# Plays the demo in the real window on a virtual X display (Xvfb, SDL's X11
# driver) as a person would, with xdotool's mouse: the opening movie ends by
# itself, waits until the title screen holds, clicks its first item, waits
# until the chapter card holds, then until the greeting holds, clicks through its two pages
# inside the message window, waits until the fight holds on screen, waits for
# the result board that follows the fight (its time event ends it after 20 s
# of play at the latest), clicks it away, waits for the outcome message,
# clicks, waits for the closing page, clicks, sees the chapter end's noise,
# and checks that the program then ends by itself with status 0. Each moment
# is a screenshot (xwd) probed by PROBE; it holds when three screenshots in a
# row pass with the same output (for a page, the same text ink). A click
# keeps the button down until the screen shows what it leads to, so a slow
# frame cannot miss it, and is made again while that does not show (the
# board takes a decide only once its panels have counted).
#
# Nothing here depends on how fast the machine is: every step waits on what
# the screen shows, with bounds that hold for the sanitizer build on a busy
# machine (SHOT_TIME_SCALE multiplies them). Every moment's last screenshot is
# kept in WORK_FOLDER as MOMENT.xwd and MOMENT.ppm, its failed probes in
# MOMENT.log; a failure prints what the last screenshot shows (each moment's
# probes on it) and the program's log.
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
scale=${SHOT_TIME_SCALE:-1}
last_shot=""
fail() {
  echo "FAIL: $1 (at $((SECONDS - started)) s)"
  [ -n "${2:-}" ] && [ -f "$work/$2.log" ] && cat "$work/$2.log"
  if [ -n "$last_shot" ] && [ -s "$last_shot" ]; then
    echo "--- the last screenshot, $last_shot (kept with its .ppm copy), probed for every moment:"
    for m in title card greeting page2 fight board outcome closing chapterend; do
      "$probe" "$m" "$last_shot" 2>&1 | sed "s/^/  $m: /" || true
    done
  fi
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

# shot MOMENT: a screenshot probed for the moment; the probe's status (the
# caller notes the screenshot as the last one: this may run in a subshell).
shot() {
  local moment=$1
  xwd -root -silent >"$work/$moment.xwd" || return 3
  "$probe" "$moment" "$last_shot" "$work/$moment.ppm" 2>"$work/$moment.log"
}

# await MOMENT SECONDS: screenshots every quarter second until the moment
# holds: three in a row pass its probes with the same output (a page that is
# still being written out grows its text ink), at most SECONDS (scaled) long.
await() {
  local moment=$1 bound=$(($2 * scale)) passed=0 last="" out status
  local deadline=$((SECONDS + bound))
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended before the $moment showed" "$moment"
    last_shot="$work/$moment.xwd"
    status=0
    out=$(shot "$moment") || status=$?
    if [ "$status" -eq 0 ]; then
      if [ "$out" = "$last" ]; then passed=$((passed + 1)); else passed=1 last=$out; fi
      if [ "$passed" -ge 3 ]; then
        echo "$out (at $((SECONDS - started)) s)"
        return 0
      fi
    else
      [ "$status" -eq 1 ] || fail "no screenshot of the $moment could be taken or read" "$moment"
      passed=0
    fi
    sleep 0.25
  done
  fail "the $moment did not hold within $bound s" "$moment"
}

# click NEXT SECONDS [X Y]: a click as a person makes it, inside the message
# window (or at X, Y); the button stays down until the screen first shows the NEXT moment
# (or, for "end", until the program has ended), at most 5 s (scaled) a press,
# and is pressed again while that does not show, at most SECONDS (scaled).
click() {
  local next=$1 bound=$(($2 * scale)) status seen=0 released
  local deadline=$((SECONDS + bound))
  xdotool mousemove "${3:-320}" "${4:-400}" || fail "xdotool could not move the mouse"
  while [ "$seen" -eq 0 ] && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.1
    xdotool mousedown 1 || fail "xdotool could not press the button"
    released=$((SECONDS + 5 * scale))
    while [ "$SECONDS" -lt "$released" ] && [ "$SECONDS" -lt "$deadline" ]; do
      sleep 0.1
      if [ "$next" = end ]; then
        kill -0 "$game_pid" 2>/dev/null || { seen=1; break; }
        continue
      fi
      kill -0 "$game_pid" 2>/dev/null || fail "the program ended before the $next showed" "$next"
      last_shot="$work/$next.xwd"
      status=0
      shot "$next" >/dev/null || status=$?
      if [ "$status" -eq 0 ]; then seen=1; break; fi
      [ "$status" -eq 1 ] || fail "no screenshot of the $next could be taken or read" "$next"
    done
    xdotool mouseup 1 || [ "$next" = end ] || fail "xdotool could not release the button"
  done
  [ "$seen" -eq 1 ] || fail "a click did not lead to the $next within $bound s" "$next"
}

# gone SECONDS: the program ends by itself within SECONDS (scaled).
gone() {
  local deadline=$((SECONDS + $1 * scale))
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$game_pid" 2>/dev/null || return 0
    sleep 0.25
  done
  fail "the program did not end within $(($1 * scale)) s of the chapter end"
}

await title 60
click card 60 100 16
await card 60
await greeting 60
click page2 30
await page2 30
click fight 60
await fight 60
await board 120
click outcome 60
await outcome 60
click closing 30
await closing 30
# The chapter end is short: the click waits until it shows, then the
# program ends by itself.
click chapterend 60
gone 60
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "the demo played in the real window to its end in $((SECONDS - started)) s"
