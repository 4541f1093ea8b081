#!/usr/bin/env bash
# setup in a real window: on a virtual X display (Xvfb, no window manager)
# setup starts with its own temporary XDG folders and shows its launcher
# page; screenshots are taken until its buttons' rectangles (from the layout
# file) hold text with the start button greyed, within a bound.
# The bound holds for the sanitizer build on a busy machine (SHOT_TIME_SCALE
# multiplies it).
#   setup_window_test.sh SETUP CHECK WORK_FOLDER
set -euo pipefail
setup=$1 check=$2 work=$3
. "$(dirname "$0")/../../scripts/real_window.sh"
report() {
  echo "--- layout"; cat "$work/layout" 2>/dev/null || true
  echo "--- check"; cat "$work/check.log" 2>/dev/null || true
}
need Xvfb xwd
start_xvfb 1024x768
mkdir -p "$work/runtime" "$work/config" "$work/data" "$work/home"
chmod 700 "$work/runtime"
prog_log="$work/prog.log"
env -u VELTRANE_HEADLESS -u VELTRANE_DISCS VELTRANE_DIALOG_LAYOUT="$work/layout" GTK_A11Y=none NO_AT_BRIDGE=1 \
  HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  LSAN_OPTIONS="$(lsan_options "$(dirname "$0")/../dialogs_window/gtk.supp")" "$setup" >"$prog_log" 2>&1 &
prog_pid=$!
deadline=$((SECONDS + $(bound 60)))
while :; do
  kill -0 "$prog_pid" 2>/dev/null || fail "setup ended early"
  last_shot="$work/shot.xwd"
  if grep -q '^control 103 1001 ' "$work/layout" 2>/dev/null && xwd -root -silent -out "$work/shot.xwd" 2>/dev/null &&
     "$check" "$work/layout" "$work/shot.xwd" >"$work/check.log" 2>&1; then
    break
  fi
  [ "$SECONDS" -lt "$deadline" ] || fail "the launcher page was not shown with its buttons within $(bound 60) s"
  sleep 0.2
done
cat "$work/check.log"
echo "setup's launcher page is shown with its buttons written and the start button greyed"
