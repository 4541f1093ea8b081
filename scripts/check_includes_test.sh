#!/usr/bin/env bash
# Tries the include-boundary check on a small tree: it must pass the includes
# the rules allow and name each one that crosses a boundary.
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check_includes.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
put() {
  mkdir -p "$(dirname "$tree/$1")"
  printf '%s\n' "${@:2}" >"$tree/$1"
}

# Allowed: own headers, platform, the services headers of what one may call;
# tests/, bench/ and fuzz/ include anything.
put engine/display/blit.cpp '#include "engine/display/blit_kernel.h"' '#include "platform/display.h"' '#include <cstdint>'
put engine/shell/shell.cpp '#include "adventure/services.h"' '#include "battle/services.h"' '#include "editor/services.h"'
put battle/map/map.cpp '#include "battle/map/map.h"' '#include "engine/services.h"' '#  include "adventure/services.h"'
put screens/menu.cpp '#include "battle_modes/services.h"'
put editor/list.cpp '#include "battle/services.h"'
put game/main.cpp '#include "engine/services.h"'
put tests/engine/blit_test.cpp '#include "engine/display/blit_kernel.h"' '#include "adventure/files/lzss.h"'
put fuzz/fuzz_x.cpp '#include "adventure/settings/config_file.h"'
out=$("$check" "$tree" 2>&1) || { echo "$out"; echo "check_includes_test: a clean tree was refused" >&2; exit 1; }

# Each of these crosses a boundary.
put platform/files.cpp '#include "engine/services.h"'
put adventure/images/image_surface.cpp '#include "engine/display/blit.h"'
put battle/mech/mech.h '#include <engine/tasks/task.h>'
put editor/window.cpp '#include "adventure/services.h"'
put setup/main.cpp '#include "engine/services.h"'
put screens/stubs.cpp '#include "../adventure/services.h"'
put engine/tasks/task.cpp '#include "tests/support/temp_folder.h"'
if out=$("$check" "$tree" 2>&1); then
  echo "$out"
  echo "check_includes_test: crossing includes were let through" >&2
  exit 1
fi
for where in platform/files.cpp:1 adventure/images/image_surface.cpp:1 battle/mech/mech.h:1 editor/window.cpp:1 \
             setup/main.cpp:1 screens/stubs.cpp:1 engine/tasks/task.cpp:1; do
  grep -q "^$where: " <<<"$out" || { echo "$out"; echo "check_includes_test: $where not reported" >&2; exit 1; }
done
[ "$(grep -c '^[a-z_/]*\.[a-z]*:[0-9]*: ' <<<"$out")" -eq 7 ] || {
  echo "$out"
  echo "check_includes_test: allowed includes reported too" >&2
  exit 1
}
echo "check_includes_test: the check passes allowed includes and names the seven crossing ones"
