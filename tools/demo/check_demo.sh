#!/usr/bin/env bash
# Plays the demo folder headless with the scripted input for a fixed number
# of frames, twice, and checks that the adventure side started over it and ran
# the title scenario: the program ends cleanly, no data file is reported
# missing, the settings the shutdown writes are there, and the output (the
# state hashes at the scripted frames and the frame the run ended at) is the
# expected one, the same in both runs. The expected end tells whether the
# scenario ended the game itself or the frame limit did.
#   check_demo.sh VELTRANE DEMO_FOLDER INPUT EXPECTED_OUTPUT WORK_FOLDER
set -euo pipefail
exe=$1 demo=$2 input=$3 expected=$4 work=$5
limit=${DEMO_FRAMES:-1500}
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
  # Settings and saves left by a game played in the demo folder would change the run.
  rm -rf "$work/game/Save" "$work/game/Replay"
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
[ -f "$work/game/Save/Config.dat" ] || fail "the shutdown wrote no Save/Config.dat"
diff -u "$expected" "$work/stdout" || fail "the output differs from the expected one"
play
diff -u "$work/first" "$work/stdout" || fail "a second run with the same input gave other hashes"
# Without its script archive the start-up fails: a failure status and the
# start-up message on stderr, not a clean end.
rm -rf "$work/game" "$work/config"
cp -r "$demo" "$work/game"
rm -f "$work/game/Script.pac"
status=0
(cd "$work/game" && XDG_CONFIG_HOME="$work/config" VELTRANE_HEADLESS=1 VELTRANE_HEADLESS_FRAMES=30 \
  timeout 120 "$exe") >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -ne 0 ] || fail "a start-up without Script.pac ended with status 0"
grep -q 'Script.*見つかりません' "$work/stderr" || fail "a start-up without Script.pac printed no message"
echo "demo ended at frame $ended (limit $limit), output as expected in both runs"
