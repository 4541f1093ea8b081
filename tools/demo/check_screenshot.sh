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

# click NEXT SECONDS [X Y]: a click inside the message window (or at X, Y)
# held until the NEXT moment shows (hold_until).
click() {
  xdotool mousemove "${3:-320}" "${4:-400}" || fail "xdotool could not move the mouse"
  hold_until "$1" "$2" "mousedown 1" "mouseup 1"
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
