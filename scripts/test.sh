#!/usr/bin/env bash
# Builds and runs every test: the include boundaries, a plain build with
# warnings as errors (tests, the program under Xvfb, one short pass of every
# benchmark), the same under AddressSanitizer and UndefinedBehaviorSanitizer,
# the platform and engine tests under ThreadSanitizer, and each fuzz target
# for a bounded run. Any failure stops the script after showing its whole
# report.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Fuzz budget: seconds per target, or executions for the targets whose inputs
# are slow (each unpacks a whole settings block or save, reads an archive or a
# script from a file, or runs host or battle commands with a frame each), so
# they still get a real number of runs.
fuzz_seconds=${FUZZ_SECONDS:-20}
declare -A fuzz_runs=([fuzz_config]=${FUZZ_CONFIG_RUNS:-1500} [fuzz_script]=${FUZZ_SCRIPT_RUNS:-6000}
                      [fuzz_pac]=${FUZZ_PAC_RUNS:-20000} [fuzz_save]=${FUZZ_SAVE_RUNS:-1000}
                      [fuzz_host]=${FUZZ_HOST_RUNS:-300} [fuzz_battle]=${FUZZ_BATTLE_RUNS:-1000})

# Every sanitizer report stops the run that hit it, with its stack.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1:print_stacktrace=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1
export TSAN_OPTIONS=halt_on_error=1:abort_on_error=1:second_deadlock_stack=1

start=$SECONDS
stage() { echo "== $1 (at $((SECONDS - start)) s)"; }

stage "include boundaries"
scripts/check_includes_test.sh
scripts/check_includes.sh

stage "plain build"
cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_WERROR=ON >/dev/null
cmake --build build/plain -j "$jobs"
ctest --test-dir build/plain -j "$jobs" --output-on-failure --timeout 300

stage "real display (Xvfb, SDL's X11 driver)"
timeout 600 scripts/screenshot_test.sh build/plain

stage "benchmarks (one short pass each, nothing timed)"
if [ -x build/plain/bench/veltrane_bench ]; then
  log=build/plain/bench.log
  if ! VELTRANE_BENCH_MIN_TIME=0.001 build/plain/bench/veltrane_bench --benchmark_min_time=0.001 >"$log" 2>&1; then
    cat "$log"
    echo "benchmarks failed" >&2
    exit 1
  fi
  echo "$(grep -cE ' (ns|us|ms|s) +[0-9.]+ (ns|us|ms|s) +[0-9]+' "$log" || true) benchmarks ran"
fi

stage "address and undefined-behaviour sanitizer build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTRANE_WERROR=ON -DVELTRANE_SANITIZE=ON \
  -DVELTRANE_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600

stage "thread sanitizer build (platform and engine tests)"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_WERROR=ON -DVELTRANE_TSAN=ON \
  -DVELTRANE_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs" --target platform_tests engine_tests
ctest --test-dir build/tsan -j "$jobs" --output-on-failure --timeout 600 -L '^(platform|engine)_tests$'

stage "fuzz targets"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_WERROR=ON \
  -DVELTRANE_FUZZ=ON -DVELTRANE_TESTS=OFF -DVELTRANE_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs"
# Absolute paths: some targets make their temporary folder the current one.
logs="$(pwd)/build/fuzz/logs"
rm -rf "$logs"
mkdir -p "$logs"
targets=()
for f in build/fuzz/fuzz/fuzz_*; do
  [ -f "$f" ] && [ -x "$f" ] && targets+=("$(basename "$f")")
done
if [ "${#targets[@]}" -eq 0 ]; then
  echo "no fuzz target was built" >&2
  exit 1
fi
# One target per core at a time; each writes its whole output to its log.
fuzz_one() {
  local name=$1 budget=$2
  local corpus="$PWD/build/fuzz/corpus/$name" seeds="$PWD/fuzz/corpus/$name" tmp="$logs/$name.tmp"
  mkdir -p "$corpus" "$tmp"
  [ -d "$seeds" ] || seeds=""
  # A crash leaves its input in the log folder; an input that runs for more
  # than 30 s counts as a hang. What the target puts in its temporary folder
  # must be gone when it exits.
  # shellcheck disable=SC2086
  if TMPDIR="$tmp" "$PWD/build/fuzz/fuzz/$name" $budget -timeout=30 -print_final_stats=1 \
       -artifact_prefix="$logs/$name-" "$corpus" $seeds >"$logs/$name.log" 2>&1; then
    if [ -n "$(ls -A "$tmp")" ]; then
      echo "left in its temporary folder: $(ls -A "$tmp" | head -5 | tr '\n' ' ')" >>"$logs/$name.log"
      echo "-- $name: FAILED (left its temporary files)"
      touch "$logs/$name.failed"
    else
      echo "-- $name: $(grep -m1 '^Done' "$logs/$name.log" || echo done)"
    fi
  else
    echo "-- $name: FAILED"
    touch "$logs/$name.failed"
  fi
}
export -f fuzz_one
export logs
for name in "${targets[@]}"; do
  if [ -n "${fuzz_runs[$name]:-}" ]; then
    echo "$name -runs=${fuzz_runs[$name]}"
  else
    echo "$name -max_total_time=$fuzz_seconds"
  fi
done | xargs -P "$jobs" -L 1 bash -c 'fuzz_one "$0" "$1"'
failed=0
for name in "${targets[@]}"; do
  if [ -e "$logs/$name.failed" ]; then
    echo "==== $name: whole output"
    cat "$logs/$name.log"
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "a fuzz target failed" >&2
  exit 1
fi
stage "done"
echo "all builds and tests passed"
