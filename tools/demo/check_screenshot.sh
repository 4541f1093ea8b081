#!/usr/bin/env bash
# Plays the demo in the real window on a virtual X display (Xvfb, SDL's X11
# driver) as a person would, with xdotool's mouse: the opening movie ends by
# itself, waits until the title screen holds, clicks its first item, waits
# until the chapter card holds, then until the greeting holds, clicks through its two pages
# inside the message window, waits until the fight holds on screen, waits for
# the result board that follows the fight (its time event ends it after 20 s
# of play at the latest), clicks it away, waits for the outcome message,
# clicks the choice's first option, waits for the closing page, clicks, sees
# the chapter end's noise, clicks until the title is back (the staff roll,
# the diagnosis and the ranking between), and checks that the program then
# ends with status 0 when it is told to quit. Each moment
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
moments="title card greeting page2 fight board outcome closing chapterend"
. "$(dirname "$0")/../../scripts/real_window.sh"
need Xvfb xwd xdotool
start_xvfb 640x480
run_game "$exe" "$demo"

# click NEXT SECONDS [X Y]: a click as a person makes it, inside the message
# window (or at X, Y); the button stays down until the screen first shows the NEXT moment
# (or, for "end", until the program has ended), at most 5 s (scaled) a press,
# and is pressed again while that does not show, at most SECONDS (scaled).
click() {
  local next=$1 limit status seen=0 released
  limit=$(bound "$2")
  local deadline=$((SECONDS + limit))
  xdotool mousemove "${3:-320}" "${4:-400}" || fail "xdotool could not move the mouse"
  while [ "$seen" -eq 0 ] && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.1
    xdotool mousedown 1 || fail "xdotool could not press the button"
    released=$((SECONDS + $(bound 5)))
    while [ "$SECONDS" -lt "$released" ] && [ "$SECONDS" -lt "$deadline" ]; do
      sleep 0.1
      if [ "$next" = end ]; then
        kill -0 "$prog_pid" 2>/dev/null || { seen=1; break; }
        continue
      fi
      kill -0 "$prog_pid" 2>/dev/null || fail "the program ended before the $next showed" "$next"
      last_shot="$work/$next.xwd"
      status=0
      shot "$next" >/dev/null || status=$?
      if [ "$status" -eq 0 ]; then seen=1; break; fi
      [ "$status" -eq 1 ] || fail "no screenshot of the $next could be taken or read" "$next"
    done
    xdotool mouseup 1 || [ "$next" = end ] || fail "xdotool could not release the button"
  done
  [ "$seen" -eq 1 ] || fail "a click did not lead to the $next within $limit s" "$next"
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
# The choice after the outcome: its first option (on with the story).
click closing 60 320 104
await closing 30
# The chapter end is short: the click waits until it shows. The staff roll
# follows, the diagnosis and the ranking, which clicks close: the title
# comes back.
click chapterend 60
click title 240
await title 60
# Closed as a person closes the window (SDL turns the signal into a quit).
kill -TERM "$prog_pid"
ends_cleanly 60 "being told to quit"
echo "the demo played in the real window to its end in $((SECONDS - started)) s"
