#!/usr/bin/env bash
# Plays the demo folder headless with the scripted input and checks that the
# adventure side started over it and that the title scenario ran to its end:
# the program ends itself before the frame limit, no data file is reported
# missing, and the settings the shutdown writes are there.
#   check_demo.sh VELTRANE DEMO_FOLDER INPUT WORK_FOLDER
set -euo pipefail
exe=$1 demo=$2 input=$3 work=$4
limit=3000
rm -rf "$work"
mkdir -p "$work"
cp -r "$demo" "$work/game"
export XDG_CONFIG_HOME="$work/config"
cd "$work/game"
status=0
VELTRANE_HEADLESS=1 VELTRANE_HEADLESS_FRAMES=$limit VELTRANE_INPUT="$input" timeout 120 "$exe" \
  >"$work/stdout" 2>"$work/stderr" || status=$?
fail() {
  echo "FAIL: $1"
  echo "--- stdout"; cat "$work/stdout"
  echo "--- stderr"; cat "$work/stderr"
  exit 1
}
[ "$status" -eq 0 ] || fail "the program ended with status $status"
if grep -E '見つかりません|missing|cannot be opened|could not be loaded|was not loaded|not found' "$work/stderr"; then
  fail "a data file is reported missing"
fi
ended=$(sed -n 's/^ended at frame \([0-9]*\)$/\1/p' "$work/stdout")
[ -n "$ended" ] || fail "no end reported"
[ "$ended" -lt "$limit" ] || fail "the scenario did not end the game (ran to the frame limit)"
[ -f "Save/Config.dat" ] || fail "the shutdown wrote no Save/Config.dat"
echo "demo ended at frame $ended"
