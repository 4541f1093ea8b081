#!/usr/bin/env bash
# The one test of what a player sees: the program runs on a virtual X display
# (Xvfb) with SDL's X11 driver and its test picture switched on
# (VELTRANE_TEST_PICTURE, see game/main.cpp), a screenshot of the whole
# display is taken with xwd, and tests/screenshot/xwd_check compares the
# picture's probed pixels, scaled as the full-screen window shows them.
# Usage: scripts/screenshot_test.sh BUILD_DIR. Every step waits on what the
# program shows, with bounds that hold on a busy machine (about 4 minutes in
# all at most; SHOT_TIME_SCALE multiplies them); a failure prints the
# checker's report on the last screenshot and the program's log, and keeps
# the screenshot in KEEP_SHOT (or build/screenshot_test.xwd).
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
exe="$build/Veltrane"
check="$build/tests/xwd_check"
work=$(mktemp -d)
on_exit() {
  [ -n "${KEEP_SHOT:-}" ] && cp "$work/shot.xwd" "$KEEP_SHOT" 2>/dev/null
  rm -rf "$work"
}
. "$(dirname "$0")/real_window.sh"
need Xvfb xwd

# A screen larger than the picture and of another shape, with no window
# manager: the full-screen window must cover it by itself and show the
# 640 x 480 picture at twice its size (a whole scale, so drawn sharp), centred
# between bars above and below. The checker maps every probe the same way.
start_xvfb 1280x1024
display=$DISPLAY

# The program runs in a folder of its own, with the font its text needs and
# the archives its adventure start-up opens.
mkdir -p "$work/game/Dat" "$work/config" "$work/signal"
"$check" --font "$work/game/Dat/Fnt10x10.fnt"
"$check" --adventure "$work/game"
(cd "$work/game" && exec env -u VELTRANE_HEADLESS DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  XDG_CONFIG_HOME="$work/config" VELTRANE_TEST_PICTURE="$work/signal" "$exe") >"$work/game.log" 2>&1 &
prog_pid=$!

keep=${KEEP_SHOT:-$build/screenshot_test.xwd}
# Wait until it has shown frames (at most 120 s), then take screenshots until
# the picture checks out (at most 60 s more: the window may still be placed
# or drawn).
deadline=$((SECONDS + 120 * scale))
while [ ! -e "$work/signal/ready" ] && [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$prog_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -e "$work/signal/ready" ]; then
  echo "screenshot test: the program showed no frames"
  cat "$work/game.log"
  exit 1
fi
deadline=$((SECONDS + 60 * scale))
status=1
while [ "$status" -ne 0 ] && [ "$SECONDS" -lt "$deadline" ]; do
  sleep 0.5
  xwd -root -silent -display "$display" >"$work/shot.xwd" || continue
  status=0
  "$check" "$work/shot.xwd" >"$work/check.log" 2>&1 || status=$?
done
cat "$work/check.log"
if [ "$status" -ne 0 ]; then
  cp "$work/shot.xwd" "$keep" 2>/dev/null && echo "screenshot test: the last screenshot is kept in $keep"
fi

# Ask the program to close and give it up to 60 s to end on its own.
touch "$work/signal/close"
deadline=$((SECONDS + 60 * scale))
while [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$prog_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$prog_pid" 2>/dev/null; then
  echo "screenshot test: the program did not close when asked"
  status=1
else
  wait "$prog_pid" || { echo "screenshot test: the program ended with status $?"; status=1; }
fi
prog_pid=""
[ "$status" -eq 0 ] || { echo "-- program output"; cat "$work/game.log"; }
exit "$status"
