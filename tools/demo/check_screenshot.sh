#!/usr/bin/env bash
# Starts the game in the demo folder in the real window on a virtual X display
# (Xvfb, SDL's X11 driver), waits for the greeting, takes a screenshot with
# xwd and probes it.
#   check_screenshot.sh VELTRANE DEMO_FOLDER PROBE WORK_FOLDER
set -euo pipefail
exe=$1 demo=$2 probe=$3 work=$4
for tool in Xvfb xwd; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh)"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
cp -r "$demo" "$work/game"
xvfb_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
display=":$(head -n1 "$work/display")"
(cd "$work/game" && exec env -u VELTRANE_HEADLESS DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  XDG_CONFIG_HOME="$work/config" "$exe") >"$work/game.log" 2>&1 &
game_pid=$!
# The greeting waits for a click: once shown it stays. Probe until it holds
# (at most 20 s).
for _ in $(seq 40); do
  sleep 0.5
  kill -0 "$game_pid" 2>/dev/null || { echo "FAIL: the program ended"; cat "$work/game.log"; exit 1; }
  xwd -root -silent -display "$display" >"$work/shot.xwd"
  if "$probe" "$work/shot.xwd" 2>"$work/probe.log"; then
    echo "the greeting shows in the real window"
    exit 0
  fi
done
echo "FAIL: the greeting did not show"
cat "$work/probe.log" "$work/game.log"
exit 1
