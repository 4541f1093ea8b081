#!/usr/bin/env bash
# Shows the database, the CG gallery, the sound mode and the scene album in
# the real window on a virtual X display (Xvfb, SDL's X11 driver), played
# with xdotool's keyboard as a person would (Z decides, X cancels), from a
# game folder whose title scenario opens them (screens/title.txt): waits
# until the entry list holds, chooses the first entry, waits for its first
# page, turns to the second, ends the reading, waits for the gallery's grid,
# leaves it, waits for the sound mode's rows, leaves them, waits for the
# album's grid, leaves it, and checks that the program then ends by itself
# with status 0. Each moment is a screenshot
# (xwd) probed by PROBE; it holds when three screenshots in a row pass with
# the same output. Every moment's last screenshot is kept in WORK_FOLDER as
# MOMENT.xwd and MOMENT.ppm, its failed probes in MOMENT.log.
#   check_screens_window.sh VELTRANE GAME_FOLDER PROBE WORK_FOLDER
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
supp="$(cd "$(dirname "$0")" && pwd)/real_window.supp"
(cd "$work/game" && exec env -u VELTRANE_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  LSAN_OPTIONS="suppressions=$supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  XDG_CONFIG_HOME="$work/config" "$exe") >"$work/game.log" 2>&1 &
game_pid=$!

# await MOMENT SECONDS: screenshots every quarter second until three in a
# row pass the moment's probes, at most SECONDS long.
await() {
  local moment=$1 deadline=$((SECONDS + $2)) passed=0
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended before the $moment showed" "$moment"
    xwd -root -silent >"$work/$moment.xwd"
    if "$probe" "$moment" "$work/$moment.xwd" "$work/$moment.ppm" >/dev/null 2>"$work/$moment.log"; then
      passed=$((passed + 1))
      if [ "$passed" -ge 3 ]; then
        echo "$moment holds (at $((SECONDS - started)) s)"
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
# A key as a person strikes it, held for a tenth of a second so that the
# game's frame sees it down.
key() {
  xdotool keydown "$1" || fail "xdotool could not press $1"
  sleep 0.1
  xdotool keyup "$1" || fail "xdotool could not release $1"
}

await dblist 60
key z
await dbpage 40
key z
await dbpage2 40
key z
await cggrid 40
key x
await soundmode 40
key x
await cggrid 40
key x
for _ in $(seq 40); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.25
done
kill -0 "$game_pid" 2>/dev/null && fail "the program did not end within 10 s of leaving the album"
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "the database, galleries and sound mode showed in the real window in $((SECONDS - started)) s"
