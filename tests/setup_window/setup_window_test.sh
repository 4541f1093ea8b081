#!/usr/bin/env bash
# setup in a real window: on a virtual X display (Xvfb, no window manager)
# setup starts with its own temporary XDG folders and shows its launcher
# page; screenshots are taken until its buttons' rectangles (from the layout
# file) hold text with the start button greyed, within a bound.
#   setup_window_test.sh SETUP CHECK WORK_FOLDER
set -euo pipefail
setup=$1 check=$2 work=$3
for tool in Xvfb xwd; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh)"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work/runtime" "$work/config" "$work/data" "$work/home"
chmod 700 "$work/runtime"
xvfb_pid="" prog_pid=""
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
fail() {
  echo "FAIL: $1"
  echo "--- layout"; cat "$work/layout" 2>/dev/null || true
  echo "--- check"; cat "$work/check.log" 2>/dev/null || true
  echo "--- program"; cat "$work/prog.log" 2>/dev/null || true
  exit 1
}
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
supp="$(cd "$(dirname "$0")/../dialogs_window" && pwd)/gtk.supp"
env -u VELTRANE_HEADLESS -u VELTRANE_DISCS VELTRANE_DIALOG_LAYOUT="$work/layout" GTK_A11Y=none NO_AT_BRIDGE=1 \
  HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  LSAN_OPTIONS="suppressions=$supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  "$setup" >"$work/prog.log" 2>&1 &
prog_pid=$!
deadline=$((SECONDS + 60))
while :; do
  kill -0 "$prog_pid" 2>/dev/null || fail "setup ended early"
  if grep -q '^control 103 1001 ' "$work/layout" 2>/dev/null && xwd -root -silent -out "$work/shot.xwd" 2>/dev/null &&
     "$check" "$work/layout" "$work/shot.xwd" >"$work/check.log" 2>&1; then
    break
  fi
  [ "$SECONDS" -lt "$deadline" ] || fail "the launcher page was not shown with its buttons within 60 s"
  sleep 0.2
done
cat "$work/check.log"
echo "setup's launcher page is shown with its buttons written and the start button greyed"
