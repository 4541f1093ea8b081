#!/usr/bin/env bash
# The GTK dialogs in a real window: on a virtual X display (Xvfb, no window
# manager) dialog_window_check opens a dialog at (40, 60); xdotool clicks into
# its edit and types, ticks its check box, picks the second list row and
# clicks OK, each step waiting (bounded) until the program has seen the last.
# The layout file gives the window's place and the controls' rectangles.
# The bounds hold for the sanitizer build on a busy machine (SHOT_TIME_SCALE
# multiplies them).
#   dialog_window_test.sh CHECK WORK_FOLDER
set -euo pipefail
check=$1 work=$2
. "$(dirname "$0")/../../scripts/real_window.sh"
report() {
  echo "--- state"; cat "$work/state" 2>/dev/null || true
  echo "--- layout"; cat "$work/layout" 2>/dev/null || true
}
need Xvfb xdotool
start_xvfb 1280x1024
prog_log="$work/prog.log"
env -u VELTRANE_HEADLESS VELTRANE_DIALOG_LAYOUT="$work/layout" GTK_A11Y=none NO_AT_BRIDGE=1 \
  LSAN_OPTIONS="$(lsan_options "$(dirname "$0")/gtk.supp")" "$check" "$work" >"$prog_log" 2>&1 &
prog_pid=$!

# wait_for FILE PATTERN SECONDS
wait_for() {
  local deadline=$((SECONDS + $(bound "$3")))
  while [ "$SECONDS" -lt "$deadline" ]; do
    grep -qE "$2" "$1" 2>/dev/null && return 0
    kill -0 "$prog_pid" 2>/dev/null || fail "the program ended early"
    sleep 0.1
  done
  fail "no '$2' in $(basename "$1") within $(bound "$3") s"
}
wait_for "$work/layout" '^control 900 1 ' 30
wait_for "$work/layout" '^control 900 13 .* [1-9][0-9]*$' 30
grep -q '^window 900 40 60 ' "$work/layout" || fail "the window is not at (40, 60)"
grep -q ' 確認$' "$work/layout" || fail "the caption is not shown as 確認"
# centre X Y of control ID
centre() { awk -v id="$1" '$1 == "control" && $3 == id { print int($4 + $6 / 2), int($5 + $7 / 2) }' "$work/layout"; }
read -r ex ey <<<"$(centre 11)"
xdotool mousemove "$ex" "$ey" click 1
sleep 0.3
xdotool type --delay 100 42
wait_for "$work/state" 'text=42 ' 20
read -r cx cy <<<"$(centre 12)"
xdotool mousemove "$cx" "$cy" click 1
wait_for "$work/state" 'check=1 ' 20
read -r lx ly <<<"$(awk '$1 == "control" && $3 == 13 { print int($4 + $6 / 2), int($8 + $9 * 1.5) }' "$work/layout")"
xdotool mousemove "$lx" "$ly" click 1
wait_for "$work/state" 'row=1 ' 20
read -r ox oy <<<"$(centre 1)"
xdotool mousemove "$ox" "$oy" click 1
wait_for "$work/state" 'ok=1' 20
status=0
wait "$prog_pid" || status=$?
prog_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "the dialog answered in the real window: $(cat "$work/state")"
