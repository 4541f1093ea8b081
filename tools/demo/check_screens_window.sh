#!/usr/bin/env bash
# Shows the database, the CG gallery, the sound mode and the scene album in
# the real window on a virtual X display (Xvfb, SDL's X11 driver), played
# with xdotool's keyboard as a person would (Z decides, X cancels), from a
# game folder whose title scenario opens them (screens/title.txt): waits
# until the entry list holds, chooses the first entry, waits for its first
# page, turns to the second, ends the reading, waits for the gallery's grid,
# leaves it, waits for the sound mode's rows, leaves them, waits for the
# album's grid, leaves it, waits through the ending for the diagnosis'
# list, takes it, waits for its table, takes it, and checks that the program
# then ends by itself with status 0. Each moment is a screenshot
# (xwd) probed by PROBE; it holds when three screenshots in a row pass with
# the same output. Every step waits on what the screen shows, within bounds
# that hold for the sanitizer build on a busy machine (SHOT_TIME_SCALE
# multiplies them). Every moment's last screenshot is kept in WORK_FOLDER as
# MOMENT.xwd and MOMENT.ppm, its failed probes in MOMENT.log; a failure
# prints what the last screenshot shows (each moment's probes on it) and the
# program's log.
#   check_screens_window.sh VELTRANE GAME_FOLDER PROBE WORK_FOLDER
set -euo pipefail
exe=$1 demo=$2 probe=$3 work=$4
moments="dblist dbpage dbpage2 cggrid soundmode diaglist diagtable"
. "$(dirname "$0")/../../scripts/real_window.sh"
need Xvfb xwd xdotool
start_xvfb 640x480
run_game "$exe" "$demo"

# A key as a person strikes it, held for a tenth of a second so that the
# game's frame sees it down.
key() {
  xdotool keydown "$1" || fail "xdotool could not press $1"
  sleep 0.1
  xdotool keyup "$1" || fail "xdotool could not release $1"
}

await dblist 60
key z
await dbpage 60
key z
await dbpage2 60
key z
await cggrid 60
key x
await soundmode 60
key x
await cggrid 60
key x
await diaglist 180
# The list and the table take a press only some frames after they are up:
# Z is held until what it leads to shows, and pressed again while not.
hold_until diagtable 60 "keydown z" "keyup z"
await diagtable 60
hold_until end 60 "keydown z" "keyup z"
ends_cleanly 60 "taking the diagnosis' table"
echo "the database, galleries, sound mode and diagnosis showed in the real window in $((SECONDS - started)) s"
