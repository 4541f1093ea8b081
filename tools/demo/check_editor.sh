#!/usr/bin/env bash
# The debug editor beside the running game, in the real window: the demo runs
# on a virtual X display of 1280 x 1024 (Xvfb, SDL's X11 driver, no window
# manager); xdotool types the debug key sequence and presses F9; the mech
# list must then show at (0, 505) with its first rows written (PROBE reads
# the dialog layout file and an xwd screenshot).
#   check_editor.sh VELTRANE DEMO_FOLDER PROBE WORK_FOLDER
set -euo pipefail
exe=$1 demo=$2 probe=$3 work=$4
for tool in Xvfb xwd xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh)"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
cp -r "$demo" "$work/game"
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
  echo "--- layout"; cat "$work/layout" 2>/dev/null || true
  echo "--- game log"; cat "$work/game.log"
  exit 1
}
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
dir="$(cd "$(dirname "$0")" && pwd)"
supp="$dir/real_window.supp"
gtk_supp="$dir/../../tests/dialogs_window/gtk.supp"
(cd "$work/game" && exec env -u VELTRANE_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  VELTRANE_DIALOG_LAYOUT="$work/layout" GTK_A11Y=none NO_AT_BRIDGE=1 \
  LSAN_OPTIONS="suppressions=$supp:suppressions=$gtk_supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  XDG_CONFIG_HOME="$work/config" "$exe") >"$work/game.log" 2>&1 &
game_pid=$!

# The game's window is up once X shows a visible window.
for _ in $(seq 200); do
  xdotool search --onlyvisible --name '.' >/dev/null 2>&1 && break
  kill -0 "$game_pid" 2>/dev/null || fail "the program ended"
  sleep 0.1
done
sleep 1
xdotool mousemove 640 300
# Typed, then F9 held long enough for a frame to see it; both again until
# the list shows (a frame that was busy may miss a key), at most 30 s.
deadline=$((SECONDS + 30))
while [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$game_pid" 2>/dev/null || fail "the program ended"
  xdotool type --delay 40 twepladokix
  sleep 0.3
  xdotool keydown F9
  sleep 0.15
  xdotool keyup F9
  for _ in $(seq 30); do
    grep -qE '^control 137 1128 .* [1-9][0-9]*$' "$work/layout" 2>/dev/null && break 2
    sleep 0.1
  done
done
grep -qE '^control 137 1128 .* [1-9][0-9]*$' "$work/layout" 2>/dev/null || fail "no mech list within 30 s"
# Screenshots until the probe passes (the rows may still be drawing), at
# most 10 s.
deadline=$((SECONDS + 10))
while :; do
  xwd -root -silent >"$work/shot.xwd"
  if out=$("$probe" "$work/layout" "$work/shot.xwd"); then
    echo "$out (at $((SECONDS - started)) s)"
    break
  fi
  [ "$SECONDS" -lt "$deadline" ] || fail "$out"
  sleep 0.25
done
kill "$game_pid" 2>/dev/null || true
wait "$game_pid" 2>/dev/null || true
game_pid=""
