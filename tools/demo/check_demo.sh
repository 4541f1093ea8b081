#!/usr/bin/env bash
# Plays the demo folder headless with the scripted input, twice, and checks
# that the adventure side started over it and that the title scenario ran to
# its end: the program ends itself before the frame limit, no data file is
# reported missing, the settings the shutdown writes are there, and the state
# hashes at the scripted frames are the expected ones, the same in both runs.
#   check_demo.sh VELTRANE DEMO_FOLDER INPUT EXPECTED_HASHES WORK_FOLDER
set -euo pipefail
exe=$1 demo=$2 input=$3 expected=$4 work=$5
limit=3000
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "FAIL: $1"
  echo "--- stdout"; cat "$work/stdout"
  echo "--- stderr"; cat "$work/stderr"
  exit 1
}
play() {
  rm -rf "$work/game" "$work/config"
  cp -r "$demo" "$work/game"
  status=0
  (cd "$work/game" && XDG_CONFIG_HOME="$work/config" VELTRANE_HEADLESS=1 VELTRANE_HEADLESS_FRAMES=$limit \
    VELTRANE_INPUT="$input" timeout 120 "$exe") >"$work/stdout" 2>"$work/stderr" || status=$?
}
play
cp "$work/stdout" "$work/first"
[ "$status" -eq 0 ] || fail "the program ended with status $status"
if grep -E '見つかりません|missing|cannot be opened|could not be loaded|was not loaded|not found' "$work/stderr"; then
  fail "a data file is reported missing"
fi
ended=$(sed -n 's/^ended at frame \([0-9]*\)$/\1/p' "$work/stdout")
[ -n "$ended" ] || fail "no end reported"
[ "$ended" -lt "$limit" ] || fail "the scenario did not end the game (ran to the frame limit)"
[ -f "$work/game/Save/Config.dat" ] || fail "the shutdown wrote no Save/Config.dat"
diff -u "$expected" "$work/stdout" || fail "the state hashes differ from the expected ones"
play
diff -u "$work/first" "$work/stdout" || fail "a second run with the same input gave other hashes"
echo "demo ended at frame $ended, hashes as expected in both runs"
