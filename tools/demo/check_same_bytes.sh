#!/usr/bin/env bash
# Runs the demo generator twice into two fresh folders and checks that both
# hold the same files with the same bytes: the demo folder is rebuilt from
# source on every build and must come out the same each time.
#   check_same_bytes.sh GENERATOR WORK_FOLDER GENERATOR_ARGUMENTS...
#   (the generator's arguments after its output folder)
set -euo pipefail
gen=$1 work=$2
shift 2
rm -rf "$work"
mkdir -p "$work"
for run in first second; do
  "$gen" "$work/$run" "$@" || { echo "FAIL: the $run run of the generator failed"; exit 1; }
  (cd "$work/$run" && find . -type f | LC_ALL=C sort) >"$work/$run.files"
done
[ -s "$work/first.files" ] || { echo "FAIL: the generator wrote no files"; exit 1; }
if ! diff -u "$work/first.files" "$work/second.files"; then
  echo "FAIL: the two runs wrote different lists of files"
  exit 1
fi
count=0
while IFS= read -r f; do
  if ! cmp -s "$work/first/$f" "$work/second/$f"; then
    echo "FAIL: ${f#./} differs between the two runs"
    cmp "$work/first/$f" "$work/second/$f" | head -n1 || true
    exit 1
  fi
  count=$((count + 1))
done <"$work/first.files"
echo "both runs wrote the same $count files, byte for byte"
