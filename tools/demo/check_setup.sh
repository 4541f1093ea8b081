#!/usr/bin/env bash
# setup installs the demo from its disc folder, starts it and removes it, in
# real windows on a virtual X display (Xvfb, no window manager), into
# temporary XDG folders. Buttons and message-box answers are clicked at the
# rectangles the dialogs write to their layout file; every step waits on
# what the windows show, within bounds that hold on a busy machine under
# the sanitizers (SHOT_TIME_SCALE multiplies them).
#   check_setup.sh SETUP DISC_FOLDER WORK_FOLDER LEAK_SUPPRESSIONS...
#   (the leak suppressions of the dialogs' and of the game's window libraries)
set -euo pipefail
setup=$1 disc=$2 work=$3
shift 3
. "$(dirname "$0")/../../scripts/real_window.sh"
report() {
  echo "--- layout"; cat "$work/layout" 2>/dev/null || true
}
folder="$work/data/ZEFA/Veltrane"
# The game setup starts is not its child: it goes with the check.
on_exit() { pkill -f "^$folder/Veltrane" 2>/dev/null || true; }
need Xvfb xdotool
start_xvfb 1024x768
mkdir -p "$work/runtime" "$work/config" "$work/data" "$work/home"
chmod 700 "$work/runtime"
prog_log="$work/prog.log"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export VELTRANE_DISCS="VTULX=$disc" VELTRANE_DIALOG_LAYOUT="$work/layout" GTK_A11Y=none NO_AT_BRIDGE=1
export SDL_AUDIODRIVER=dummy LSAN_OPTIONS
LSAN_OPTIONS=$(lsan_options "$@")
unset VELTRANE_HEADLESS

start_setup() {
  rm -f "$work/layout"
  "$setup" >>"$work/prog.log" 2>&1 &
  prog_pid=$!
}
# wait_for PATTERN SECONDS WHAT: until the layout file has a line matching.
wait_for() {
  local deadline=$((SECONDS + $(bound "$2")))
  until grep -qE "$1" "$work/layout" 2>/dev/null; do
    [ -z "$prog_pid" ] || kill -0 "$prog_pid" 2>/dev/null || fail "setup ended before $3"
    [ "$SECONDS" -lt "$deadline" ] || fail "$3 was not shown within $(bound "$2") s"
    sleep 0.2
  done
}
# click_control TEMPLATE ID / click_answer RESULT: at the centre of its rectangle.
click_at() {
  local x y
  read -r x y <<<"$1"
  [ -n "$x" ] || fail "no rectangle to click for $2"
  xdotool mousemove "$x" "$y" click 1
}
click_control() {
  click_at "$(awk -v t="$1" -v id="$2" '$1 == "control" && $2 == t && $3 == id { print int($4 + $6 / 2), int($5 + $7 / 2) }' \
    "$work/layout")" "control $2"
}
click_answer() {
  click_at "$(awk -v r="$1" '$1 == "answer" && $2 == r { print int($3 + $5 / 2), int($4 + $6 / 2) }' "$work/layout")" \
    "answer $1"
}
# The message box shown, answered: wait_answer CAPTION RESULT WHAT.
wait_answer() {
  wait_for "^message .* $1\$" 120 "$3"
  wait_for "^answer $2 " 30 "the button of $3"
  click_answer "$2"
  local deadline=$((SECONDS + $(bound 60)))
  while grep -qE "^message .* $1\$" "$work/layout" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$3 stayed after its button was clicked"
    sleep 0.2
  done
}
sanitizer_clean() {
  if grep -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$work/prog.log"; then fail "a sanitizer report"; fi
}

# Install: the launcher's install button, the install page's start (default
# folder, full), the confirmation, then the end message.
start_setup
wait_for '^control 103 1000 ' 120 "the launcher page"
click_control 103 1000
wait_for '^control 104 1004 ' 60 "the install page"
click_control 104 1004
wait_answer '確認' 6 "the install confirmation"
# Less free space than the full kind needs asks once more.
deadline=$((SECONDS + $(bound 600)))
until grep -qE '^message .* 終了$' "$work/layout" 2>/dev/null; do
  kill -0 "$prog_pid" 2>/dev/null || fail "setup ended during the copy"
  if grep -qE '^message .* 確認$' "$work/layout" && grep -q '^answer 6 ' "$work/layout"; then click_answer 6; fi
  [ "$SECONDS" -lt "$deadline" ] || fail "the copy did not end within $(bound 600) s"
  sleep 0.2
done
wait_answer '終了' 1 "the end of the install"
[ -f "$folder/Setup.manifest" ] || fail "no manifest in $folder"
for f in Veltrane Script.pac Voice1.pac Dat/Meka.dat; do
  [ -f "$folder/$f" ] || fail "$f was not installed"
done
[ -x "$folder/Veltrane" ] || fail "the installed program cannot be run"
[ ! -e "$folder/Movie.pac" ] || fail "Movie.pac, which stays on the disc, was installed"
cmp -s "$folder/Script.pac" "$disc/Script.pac" || fail "the installed Script.pac differs from the disc's"
entry="$XDG_DATA_HOME/applications/ZEFA/VELTRANE/VELTRANE.desktop"
[ -f "$entry" ] || fail "no desktop entry"
grep -q "ZEFA" "$XDG_CONFIG_HOME/veltrane/registry" || fail "the installation was not recorded"
echo "installed $(find "$folder" -type f | wc -l) files into the temporary folder"

# Start: the launcher's start button is enabled now; setup ends and the game
# runs in its folder, finding the rows left on the disc. Its window shows,
# and a close (SIGTERM, as the session's end sends) ends it cleanly, writing
# its settings there.
wait_for '^control 103 1001 ' 60 "the launcher page after the install"
sleep 0.5
click_control 103 1001
status=0
wait "$prog_pid" || status=$?
prog_pid=""
[ "$status" -eq 0 ] || fail "setup ended with status $status after starting the game"
game=""
deadline=$((SECONDS + $(bound 120)))
until [ -n "$game" ] && xdotool search --onlyvisible --pid "$game" >/dev/null 2>&1; do
  game=$(pgrep -f "^$folder/Veltrane" | head -n1 || true)
  [ "$SECONDS" -lt "$deadline" ] || fail "the game's window did not show within $(bound 120) s"
  sleep 0.2
done
[ "$(readlink "/proc/$game/cwd")" = "$folder" ] || fail "the game does not run in its folder"
sleep 2
grep -q 'が見つかりません' "$work/prog.log" && fail "the installed game misses a file"
kill -0 "$game" 2>/dev/null || fail "the game ended by itself"
kill -TERM "$game"
deadline=$((SECONDS + $(bound 120)))
while kill -0 "$game" 2>/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the game did not end within $(bound 120) s of its close"
  sleep 0.2
done
[ -f "$folder/Save/Config.dat" ] || fail "the game wrote no settings in its folder"
sanitizer_clean
echo "the installed game started in its folder and ended cleanly"

# Remove: the install button reads 削除 now; after the confirmation only
# what was installed goes: the game's Save folder stays.
start_setup
wait_for '^control 103 1000 ' 120 "the launcher page of the installed game"
click_control 103 1000
wait_answer '確認' 6 "the removal confirmation"
deadline=$((SECONDS + $(bound 120)))
while [ -f "$folder/Setup.manifest" ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the installation was not removed within $(bound 120) s"
  sleep 0.2
done
[ ! -e "$folder/Script.pac" ] && [ ! -e "$folder/Veltrane" ] && [ ! -e "$folder/Bmp" ] || fail "installed files were left"
[ -f "$folder/Save/Config.dat" ] || fail "the game's settings were removed"
[ ! -e "$entry" ] || fail "the desktop entry was left"
wait_for '^control 103 1002 ' 30 "the launcher page after the removal"
click_control 103 1002
deadline=$((SECONDS + $(bound 60)))
while kill -0 "$prog_pid" 2>/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || fail "setup did not end after its quit button"
  sleep 0.2
done
status=0
wait "$prog_pid" || status=$?
prog_pid=""
[ "$status" -eq 0 ] || fail "setup ended with status $status"
sanitizer_clean
echo "setup installed the demo from its disc, started it and removed it"
