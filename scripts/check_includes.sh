#!/usr/bin/env bash
# Keeps the seams between subsystems: a file of one subsystem includes of
# another only that subsystem's services header, and only of the subsystems
# it may call; platform/ includes nothing of the project above it, and none
# of them includes test code. tests/, bench/ and fuzz/ may include anything.
# Prints every include that crosses a boundary and fails when there is one.
#   scripts/check_includes.sh [ROOT]
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# Who may call whom (every subsystem may call platform). The shell also runs
# the battle world and the battle modes in their game modes.
declare -A may=(
  [platform]=""
  [engine]="adventure screens editor battle battle_modes"
  [battle]="engine battle_modes adventure"
  [battle_modes]="battle engine adventure screens"
  [adventure]="engine battle battle_modes screens"
  [screens]="adventure engine battle battle_modes"
  [editor]="battle engine"
  [setup]=""
  [game]="engine"
)
subsystems=" platform engine battle battle_modes adventure screens editor setup game "

bad=0
report() {
  echo "$1: $2" >&2
  bad=1
}

checked=0
while IFS= read -r -d '' file; do
  checked=$((checked + 1))
  own=${file%%/*}
  lineno=0
  while IFS= read -r line || [ -n "$line" ]; do
    lineno=$((lineno + 1))
    # #include "x" and #include <x>, spaces allowed around the hash.
    [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"\<]([^\"\>]+)[\"\>] ]] || continue
    inc=${BASH_REMATCH[1]}
    where="$file:$lineno"
    if [[ $inc == *..* ]]; then
      report "$where" "\"$inc\": include project headers by their path from the root"
      continue
    fi
    [[ $inc == */* ]] || continue
    top=${inc%%/*}
    if [[ $top == tests || $top == bench || $top == fuzz ]]; then
      report "$where" "\"$inc\": the program's code includes no test, benchmark or fuzz code"
      continue
    fi
    [[ $subsystems == *" $top "* ]] || continue
    [ "$top" = "$own" ] && continue
    if [ "$own" = platform ]; then
      report "$where" "\"$inc\": platform/ includes nothing of the project above it"
      continue
    fi
    [ "$top" = platform ] && continue
    if [[ " ${may[$own]} " != *" $top "* ]]; then
      report "$where" "\"$inc\": $own may not call $top"
    elif [ "$inc" != "$top/services.h" ]; then
      report "$where" "\"$inc\": $own reaches into $top past $top/services.h"
    fi
  done <"$file"
done < <(find platform engine battle battle_modes adventure screens editor setup game \
           -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inc' \) -print0 2>/dev/null)

if [ "$checked" -eq 0 ]; then
  echo "check_includes: no source file found under $(pwd)" >&2
  exit 1
fi
if [ "$bad" -ne 0 ]; then
  echo "check_includes: includes cross subsystem boundaries (see above)" >&2
  exit 1
fi
echo "check_includes: $checked files keep the subsystem boundaries"
