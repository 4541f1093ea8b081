#!/usr/bin/env bash
# Plays a route through the demo headless: runs of scripted input one after
# another over one game folder (saves and settings kept from run to run
# unless the route starts afresh), the whole route twice. Each run must end
# cleanly with no data file reported missing; the output of the route (each
# run's hashes and end frame under a "play N INPUT" line) must be the
# expected one and the same both times, the hashes the route names as the
# same must match and those it names as different must not.
#   check_route.sh VELTRANE DEMO_FOLDER ROUTE_FILE EXPECTED_OUTPUT WORK_FOLDER
# The route file's lines (see routes/*/route.txt): "fresh", "play INPUT
# FRAMES" (INPUT beside the route file), "file PATH" (the runs so far left
# the file PATH in the game folder), "same P:F P:F", "differ P:F P:F"; "#"
# starts a comment.
set -euo pipefail
exe=$1 demo=$2 route=$3 expected=$4 work=$5
dir=$(cd "$(dirname "$route")" && pwd)
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "FAIL: $1"
  echo "--- route output"; cat "$work/out" 2>/dev/null || true
  echo "--- stderr of the last run"; cat "$work/stderr" 2>/dev/null || true
  exit 1
}
fresh() {
  rm -rf "$work/game" "$work/config"
  cp -r "$demo" "$work/game"
  # Settings and saves left by a game played in the demo folder would change the route.
  rm -rf "$work/game/Save" "$work/game/Replay"
}
play_route() {
  : >"$1"
  local n=0 line cmd a b status
  fresh
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%%#*}
    read -r cmd a b <<<"$line" || true
    case "$cmd" in
      "") ;;
      fresh) fresh ;;
      play)
        n=$((n + 1))
        [ -f "$dir/$a" ] || fail "route line '$line': no $a beside the route"
        echo "play $n $a" >>"$1"
        status=0
        (cd "$work/game" && XDG_CONFIG_HOME="$work/config" VELTRANE_HEADLESS=1 VELTRANE_HEADLESS_FRAMES="$b" \
          VELTRANE_INPUT="$dir/$a" timeout 300 "$exe") >"$work/stdout" 2>"$work/stderr" || status=$?
        cat "$work/stdout" >>"$1"
        cp "$1" "$work/out"
        [ "$status" -eq 0 ] || fail "run $n ($a) ended with status $status"
        if grep -E '見つかりません|missing|cannot be opened|could not be loaded|was not loaded|not found' "$work/stderr"; then
          fail "run $n ($a) reports a data file missing"
        fi
        grep -q '^ended at frame ' "$work/stdout" || fail "run $n ($a) reported no end"
        ;;
      file) [ -f "$work/game/$a" ] || fail "route line '$line': the runs so far left no $a in the game folder" ;;
      same | differ) ;;
      *) fail "route line '$line' is not fresh, play, file, same or differ" ;;
    esac
  done <"$route"
}
# hash_at OUTPUT P:F: the hash run P printed at frame F.
hash_at() {
  awk -v p="${2%%:*}" -v f="${2##*:}" '$1 == "play" { n = $2 } n == p && $1 == "frame" && $2 == f { print $4 }' "$1"
}
play_route "$work/first"
cp "$work/first" "$work/out"
while IFS= read -r line || [ -n "$line" ]; do
  line=${line%%#*}
  read -r cmd a b <<<"$line" || true
  [ "$cmd" = same ] || [ "$cmd" = differ ] || continue
  ha=$(hash_at "$work/first" "$a") hb=$(hash_at "$work/first" "$b")
  [ -n "$ha" ] && [ -n "$hb" ] || fail "no hash at $a or at $b"
  if [ "$cmd" = same ]; then
    [ "$ha" = "$hb" ] || fail "the hash at $a ($ha) is not the one at $b ($hb)"
  else
    [ "$ha" != "$hb" ] || fail "the hash at $a is the one at $b ($ha)"
  fi
done <"$route"
diff -u "$expected" "$work/first" || fail "the route's output differs from the expected one"
play_route "$work/second"
diff -u "$work/first" "$work/second" || fail "a second play of the route gave other hashes"
echo "route $(basename "$dir"): $(grep -c '^play ' "$work/first") runs, output as expected in both plays"
