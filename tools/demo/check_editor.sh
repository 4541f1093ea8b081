#!/usr/bin/env bash
# The debug editor beside the running game, in the real window: the demo runs
# on a virtual X display of 1280 x 1024 (Xvfb, SDL's X11 driver, no window
# manager); xdotool types the debug key sequence and presses F9; the mech
# list must then show at (0, 505) with its first rows written (PROBE reads
# the dialog layout file and an xwd screenshot). Then an edit is saved, by
# clicks alone (keys would go to the game's window, which keeps the input
# focus without a window manager): the first mech's opponent head, its voice
# settings, the first voice's row, delete and OK; the mech's voice list file
# must then hold that name cleared and every other byte as it was. Every
# step waits on what the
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

# centre TEMPLATE ID: the middle of the control's rectangle.
centre() {
  awk -v t="$1" -v id="$2" '$1 == "control" && $2 == t && $3 == id { print int($4 + $6 / 2), int($5 + $7 / 2) }' \
    "$work/layout"
}
# click TEMPLATE ID: clicks the control once it shows.
click() {
  local x="" y="" deadline=$((SECONDS + $(bound 30)))
  until read -r x y <<<"$(centre "$1" "$2")" && [ -n "$x" ]; do
    kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
    [ "$SECONDS" -lt "$deadline" ] || fail "control $2 of dialog $1 was not shown within $(bound 30) s"
    sleep 0.1
  done
  xdotool mousemove "$x" "$y" click 1
}
# until_shown PATTERN WHAT: until the layout has a matching line.
until_shown() {
  local deadline=$((SECONDS + $(bound 30)))
  until grep -qE "$1" "$work/layout" 2>/dev/null; do
    kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
    [ "$SECONDS" -lt "$deadline" ] || fail "$2 was not shown within $(bound 30) s"
    sleep 0.1
  done
}
voices="$work/game/Dat/BatVoice/Demo01.dat"
cp "$voices" "$work/voices.before"
[ "$(head -c 32 "$voices" | tr -d '\0' | wc -c)" -gt 0 ] || fail "the first voice of the demo's list is empty already"
click 137 1041
until_shown '^control 138 1042 ' "the opponent head"
click 138 1042
until_shown '^control 166 1515 .* [1-9][0-9]*$' "the voice settings' rows"
read -r x y <<<"$(awk '$1 == "control" && $2 == 166 && $3 == 1515 { print int($4 + $6 / 2), int($8 + $9 / 2) }' "$work/layout")"
xdotool mousemove "$x" "$y" click 1
sleep 0.3
click 166 1040
sleep 0.3
click 166 1
deadline=$((SECONDS + $(bound 30)))
until ! cmp -s "$voices" "$work/voices.before"; do
  kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
  [ "$SECONDS" -lt "$deadline" ] || fail "the voice list was not saved within $(bound 30) s"
  sleep 0.1
done
[ "$(head -c 32 "$voices" | tr -d '\0' | wc -c)" -eq 0 ] || fail "the saved list still names its first voice"
cmp -s <(tail -c +33 "$voices") <(tail -c +33 "$work/voices.before") || fail "the save changed more than the first voice"
echo "the first voice cleared and saved: $(basename "$voices") read back with the change (at $((SECONDS - started)) s)"
