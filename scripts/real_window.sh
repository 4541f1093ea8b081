# Sourced (after `set -euo pipefail`) by the checks that run a program in a
# real window: a virtual X display (Xvfb, no window manager), SDL's X11
# driver, xdotool for the mouse and keyboard, xwd for screenshots.
#
# The caller sets `work`, its folder (made anew by start_xvfb), and may set
# `prog_log` (the program's log, printed by a failure), `probe` and `moments`
# (a screenshot probe, `probe MOMENT SHOT.xwd [COPY.ppm]`, and the moments a
# failure probes the last screenshot for) and define `report` (more that a
# failure prints) and `on_exit` (more clean-up). With VELTRANE_CONTACT_SHEET
# naming the contact sheet tool, a failure also puts every moment's last
# screenshot into one picture.
#
# Nothing here depends on how fast the machine is: every wait ends as soon as
# what it waits for shows, and its bound (in seconds, multiplied by
# SHOT_TIME_SCALE, 1 by default) holds for the sanitizer build on an 8-core
# machine running the other tests in parallel.

xvfb_pid="" prog_pid="" last_shot=""
prog_log=${prog_log:-}
started=$SECONDS
scale=${SHOT_TIME_SCALE:-1}
here_real_window="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  if declare -F on_exit >/dev/null; then on_exit; fi
}
trap cleanup EXIT

# bound SECONDS: the bound as scaled.
bound() { echo $(($1 * scale)); }

# need TOOL...: each tool is installed.
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh)"; exit 1; }
  done
}

# fail MESSAGE [MOMENT]: what went wrong, the moment's failed probes, the
# caller's report, the last screenshot (probed for every moment) and the
# program's log; the check fails.
fail() {
  echo "FAIL: $1 (at $((SECONDS - started)) s)"
  [ -n "${2:-}" ] && [ -f "$work/$2.log" ] && cat "$work/$2.log"
  if declare -F report >/dev/null; then report; fi
  if [ -n "$last_shot" ] && [ -s "$last_shot" ]; then
    echo "--- the last screenshot is kept in $last_shot"
    if [ -n "${probe:-}" ] && [ -n "${moments:-}" ]; then
      echo "    probed for every moment:"
      local m
      for m in $moments; do
        "$probe" "$m" "$last_shot" 2>&1 | sed "s/^/  $m: /" || true
      done
    fi
  fi
  # Every moment's last screenshot side by side in one picture, kept with
  # the check's files (VELTRANE_CONTACT_SHEET names the tool).
  if [ -n "${VELTRANE_CONTACT_SHEET:-}" ] && compgen -G "$work/*.ppm" >/dev/null; then
    if "$VELTRANE_CONTACT_SHEET" "$work/contact_sheet.png" "$work"/*.ppm >"$work/contact_sheet.log" 2>&1; then
      echo "--- every moment's last screenshot: $work/contact_sheet.png"
    else
      echo "--- no contact sheet: $(cat "$work/contact_sheet.log")"
    fi
  fi
  if [ -n "$prog_log" ]; then
    echo "--- program log"
    cat "$prog_log" 2>/dev/null || true
  fi
  exit 1
}

# start_xvfb WIDTHxHEIGHT: `work` made anew and a display of that size,
# exported as DISPLAY.
start_xvfb() {
  rm -rf "$work"
  mkdir -p "$work"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  local deadline=$((SECONDS + $(bound 30)))
  while [ ! -s "$work/display" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
  [ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}

# lsan_options SUPPRESSION_FILE...: LSAN_OPTIONS for a program whose end the
# sanitizers check for leaks, except those the files name (one flag takes one
# file, so they are joined in `work`/lsan.supp).
lsan_options() {
  cat "$@" >"$work/lsan.supp"
  echo "suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
}

# run_game EXE GAME_FOLDER [VAR=VALUE...]: the game, from a copy of its folder
# without the settings and saves a game played there leaves, in
# `work`/game with the variables given, in the background; its log is
# `work`/game.log. Leaks at its end are reported except the one the system's
# D-Bus library keeps and those of the files in `extra_supp`.
run_game() {
  local exe=$1 folder=$2 lsan
  shift 2
  cp -r "$folder" "$work/game"
  rm -rf "$work/game/Save" "$work/game/Replay"
  prog_log="$work/game.log"
  # shellcheck disable=SC2086
  lsan=$(lsan_options "$here_real_window/../tools/demo/real_window.supp" ${extra_supp:-})
  (cd "$work/game" && exec env -u VELTRANE_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    LSAN_OPTIONS="$lsan" XDG_CONFIG_HOME="$work/config" "$@" "$exe") >"$prog_log" 2>&1 &
  prog_pid=$!
}

# shot MOMENT: a screenshot kept as `work`/MOMENT.xwd, probed for the moment
# (a copy in MOMENT.ppm, failed probes in MOMENT.log); the probe's status,
# 3 when no screenshot could be taken. The caller notes the screenshot as the
# last one (this may run in a subshell).
shot() {
  local moment=$1
  xwd -root -silent >"$work/$moment.xwd" || return 3
  "$probe" "$moment" "$work/$moment.xwd" "$work/$moment.ppm" 2>"$work/$moment.log"
}

# await MOMENT SECONDS: screenshots every quarter second until the moment
# holds: three in a row pass its probes with the same output (a page that is
# still being written out grows its text ink), at most SECONDS (scaled).
await() {
  local moment=$1 limit
  limit=$(bound "$2")
  local deadline=$((SECONDS + limit)) passed=0 last="" out status
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$prog_pid" 2>/dev/null || fail "the program ended before the $moment showed" "$moment"
    last_shot="$work/$moment.xwd"
    status=0
    out=$(shot "$moment") || status=$?
    if [ "$status" -eq 0 ]; then
      if [ "$out" = "$last" ]; then passed=$((passed + 1)); else passed=1 last=$out; fi
      if [ "$passed" -ge 3 ]; then
        echo "$out (at $((SECONDS - started)) s)"
        return 0
      fi
    else
      [ "$status" -eq 1 ] || fail "no screenshot of the $moment could be taken or read" "$moment"
      passed=0
    fi
    sleep 0.25
  done
  fail "the $moment did not hold within $limit s" "$moment"
}

# ends_cleanly SECONDS WHAT: the program ends by itself within SECONDS
# (scaled) of WHAT, with status 0.
ends_cleanly() {
  local limit
  limit=$(bound "$1")
  local deadline=$((SECONDS + limit)) status=0
  while kill -0 "$prog_pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the program did not end within $limit s of $2"
    sleep 0.25
  done
  wait "$prog_pid" || status=$?
  prog_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# hold_until NEXT SECONDS DOWN UP: a press as a person makes it (DOWN and UP
# are the xdotool words, e.g. "mousedown 1" "mouseup 1" or "keydown z"
# "keyup z"): held until the screen first shows the NEXT moment (or, for
# "end", until the program has ended), at most 5 s (scaled) a press, and
# made again while that does not show, at most SECONDS (scaled). A press
# made before the screen takes one is lost, and a held one is one press
# however slow the frames.
hold_until() {
  local next=$1 limit status seen=0 released
  limit=$(bound "$2")
  local deadline=$((SECONDS + limit))
  while [ "$seen" -eq 0 ] && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.1
    # shellcheck disable=SC2086
    xdotool $3 || fail "xdotool could not $3"
    released=$((SECONDS + $(bound 5)))
    while [ "$SECONDS" -lt "$released" ] && [ "$SECONDS" -lt "$deadline" ]; do
      sleep 0.1
      if [ "$next" = end ]; then
        kill -0 "$prog_pid" 2>/dev/null || { seen=1; break; }
        continue
      fi
      kill -0 "$prog_pid" 2>/dev/null || fail "the program ended before the $next showed" "$next"
      last_shot="$work/$next.xwd"
      status=0
      shot "$next" >/dev/null || status=$?
      if [ "$status" -eq 0 ]; then seen=1; break; fi
      [ "$status" -eq 1 ] || fail "no screenshot of the $next could be taken or read" "$next"
    done
    # shellcheck disable=SC2086
    xdotool $4 || [ "$next" = end ] || fail "xdotool could not $4"
  done
  [ "$seen" -eq 1 ] || fail "a press did not lead to the $next within $limit s" "$next"
}
