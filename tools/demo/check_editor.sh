#!/usr/bin/env bash
# The debug editor beside the running game, in the real window: the demo runs
# on a virtual X display of 1280 x 1024 (Xvfb, SDL's X11 driver, no window
# manager); xdotool types the debug key sequence and presses F9; the mech
# list must then show at (0, 505) with its first rows written (PROBE reads
# the dialog layout file and an xwd screenshot). Every step waits on what the
# program shows, within bounds that hold for the sanitizer build on a busy
# machine (SHOT_TIME_SCALE multiplies them); a failure prints the layout, the
# probe's report on the last screenshot (kept in WORK_FOLDER as shot.xwd)
# and the program's log.
#   check_editor.sh VELTRANE DEMO_FOLDER PROBE WORK_FOLDER
set -euo pipefail
exe=$1 demo=$2 probe=$3 work=$4
. "$(dirname "$0")/../../scripts/real_window.sh"
report() {
  echo "--- layout"
  cat "$work/layout" 2>/dev/null || true
  if [ -s "$work/shot.xwd" ]; then
    echo "--- the probe on the last screenshot"
    "$probe" "$work/layout" "$work/shot.xwd" 2>&1 || true
  fi
}
need Xvfb xwd xdotool
start_xvfb 1280x1024
extra_supp="$(dirname "$0")/../../tests/dialogs_window/gtk.supp"
run_game "$exe" "$demo" VELTRANE_DIALOG_LAYOUT="$work/layout" GTK_A11Y=none NO_AT_BRIDGE=1

# The game's window is up once X shows a visible window.
deadline=$((SECONDS + $(bound 60)))
until xdotool search --onlyvisible --name '.' >/dev/null 2>&1; do
  kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
  [ "$SECONDS" -lt "$deadline" ] || fail "no window within $(bound 60) s"
  sleep 0.1
done
sleep 1
xdotool mousemove 640 300
# Typed, then F9 held long enough for a frame to see it; both again until
# the list shows (a frame that was busy may miss a key).
listed() { grep -qE '^control 137 1128 .* [1-9][0-9]*$' "$work/layout" 2>/dev/null; }
deadline=$((SECONDS + $(bound 60)))
until listed; do
  kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
  [ "$SECONDS" -lt "$deadline" ] || fail "no mech list within $(bound 60) s"
  xdotool type --delay 40 twepladokix
  sleep 0.3
  xdotool keydown F9
  sleep 0.15
  xdotool keyup F9
  for _ in $(seq 30); do
    listed && break
    sleep 0.1
  done
done
# Screenshots until the probe passes (the rows may still be drawing).
deadline=$((SECONDS + $(bound 30)))
while :; do
  last_shot="$work/shot.xwd"
  xwd -root -silent >"$work/shot.xwd" || fail "no screenshot could be taken"
  out=$("$probe" "$work/layout" "$work/shot.xwd" 2>&1) && break
  kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
  [ "$SECONDS" -lt "$deadline" ] || fail "the mech list's rows were not shown within $(bound 30) s: $out"
  sleep 0.25
done
echo "$out (at $((SECONDS - started)) s)"
